/*
 * Turns tables of rows into a menu bar and gives windows typed access to its items. The
 * constructor runs three builders in turn, which sets the order in which menus are appended; each
 * hands its rows to buildMenu, which creates, fills and attaches the items. MenuBar1Window
 * installs such a bar, and its accessors look items up by name at each call, so a name changed in
 * a table must change in the accessor too.
 */
#include "MenuBar1.h"

#include <optional>

namespace nestry {

namespace {

enum class ItemClass { Plain, Quit, Prefs };

struct ItemRow {
    ItemClass itemClass;
    const char* name;
    const char* text;
    // With nullopt, setUp skips setCommandKey; with "" it still makes the call, passing an empty
    // string.
    std::optional<const char*> shortcut;  // separators never get one
    // Rows that leave this out, as those of File and Window do, pass None to setEditCommand.
    toolkit::EditCommand command = toolkit::EditCommand::None;
};

toolkit::MenuItem* makeItem(ItemClass itemClass) {
    switch (itemClass) {
        case ItemClass::Quit:
            return new toolkit::QuitMenuItem();
        case ItemClass::Prefs:
            return new toolkit::PrefsMenuItem();
        case ItemClass::Plain:
            break;
    }
    return new toolkit::MenuItem();
}

void setUp(toolkit::MenuItem& item, const char* name, const char* text,
           std::optional<const char*> shortcut) {
    item.setName(QString::fromUtf8(name));
    item.setAutoEnable(true);
    item.setItemText(QString::fromUtf8(text));
    item.setVisible(true);
    if (shortcut) {
        item.setCommandKey(QString::fromUtf8(*shortcut));
    }
}

// Builds one menu and its items, in order, and appends them to the bar.
void buildMenu(toolkit::MenuBar& bar, const char* name, const char* text,
               std::initializer_list<ItemRow> rows) {
    auto* menu = new toolkit::MenuItem();
    setUp(*menu, name, text, "");
    // The bar must hold the menu before the loop runs, because each item is attached to the menu
    // that the bar finds by name.
    bar.append(menu);
    for (const ItemRow& row : rows) {
        toolkit::MenuItem* item = makeItem(row.itemClass);
        setUp(*item, row.name, row.text, row.shortcut);
        item->setEditCommand(row.command);
        bar.item(QString::fromUtf8(name)).append(item);
    }
}

}  // namespace

MenuBar1::MenuBar1() {
    Untitled0();
    Untitled1();
    Untitled2();
}

void MenuBar1::Untitled0() {
    buildMenu(*this, "FileMenu", "&File",
              {
                  {ItemClass::Quit, "FileQuit", "E&xit", ""},
                  {ItemClass::Prefs, "AboutItem", "About Nestry", ""},
              });
}

void MenuBar1::Untitled1() {
    using toolkit::EditCommand;
    buildMenu(
        *this, "EditMenu", "&Edit",
        {
            {ItemClass::Plain, "EditUndo", "&Undo", "Ctrl+Z", EditCommand::Undo},
            {ItemClass::Plain, "UntitledMenu1", "-", std::nullopt},
            {ItemClass::Plain, "EditCut", "Cu&t", "Ctrl+X", EditCommand::Cut},
            {ItemClass::Plain, "EditCopy", "&Copy", "Ctrl+C", EditCommand::Copy},
            {ItemClass::Plain, "EditPaste", "&Paste", "Ctrl+V", EditCommand::Paste},
            {ItemClass::Plain, "EditClear", "&Delete", "", EditCommand::Delete},
            {ItemClass::Plain, "UntitledMenu0", "-", std::nullopt},
            {ItemClass::Plain, "EditSelectAll", "Select &All", "Ctrl+A", EditCommand::SelectAll},
        });
}

void MenuBar1::Untitled2() {
    buildMenu(*this, "InfoMenu", "Window",
              {
                  {ItemClass::Plain, "ControlItem", "Control", ""},
                  {ItemClass::Plain, "InfoItem", "Info", ""},
              });
}

MenuBar1Window::MenuBar1Window() {
    installMenuBar(new MenuBar1());
}

toolkit::MenuItem& MenuBar1Window::item(const char* name) const {
    return windowMenuBar()->item(QString::fromUtf8(name));
}

toolkit::QuitMenuItem& MenuBar1Window::FileQuit() const {
    // A reference cast throws std::bad_cast on a mismatch, so the FileQuit row has to keep
    // ItemClass::Quit.
    return dynamic_cast<toolkit::QuitMenuItem&>(item("FileQuit"));
}

toolkit::PrefsMenuItem& MenuBar1Window::AboutItem() const {
    // This cast depends in the same way on ItemClass::Prefs in the AboutItem row.
    return dynamic_cast<toolkit::PrefsMenuItem&>(item("AboutItem"));
}

}  // namespace nestry
