#include "Menu.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <type_traits>

#include "Application.h"

namespace nestry::toolkit {

namespace {

enum class EditCommand { None, Undo, Cut, Copy, Paste, Clear, SelectAll };

EditCommand editCommandOf(const QString& itemName) {
    static const std::pair<const char*, EditCommand> kCommands[] = {
        {"EditUndo", EditCommand::Undo},   {"EditCut", EditCommand::Cut},
        {"EditCopy", EditCommand::Copy},   {"EditPaste", EditCommand::Paste},
        {"EditClear", EditCommand::Clear}, {"EditSelectAll", EditCommand::SelectAll},
    };
    for (const auto& [name, command] : kCommands) {
        if (itemName == QLatin1String(name))
            return command;
    }
    return EditCommand::None;
}

// A standard editing command on a line or a text area.
template <class Editor>
void runOn(Editor& editor, EditCommand command) {
    switch (command) {
        case EditCommand::Undo:
            editor.undo();
            break;
        case EditCommand::Cut:
            editor.cut();
            break;
        case EditCommand::Copy:
            editor.copy();
            break;
        case EditCommand::Paste:
            editor.paste();
            break;
        case EditCommand::SelectAll:
            editor.selectAll();
            break;
        case EditCommand::Clear:
            if constexpr (std::is_same_v<Editor, QLineEdit>) {
                editor.del();
            } else if (!editor.isReadOnly()) {
                editor.textCursor().removeSelectedText();
            }
            break;
        case EditCommand::None:
            break;
    }
}

// The standard editing command on the focused text control.
bool runEditCommand(EditCommand command) {
    if (command == EditCommand::None) {
        return false;
    }
    QWidget* focus = QApplication::focusWidget();
    if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        runOn(*field, command);
        return true;
    }
    if (auto* area = qobject_cast<QTextEdit*>(focus)) {
        runOn(*area, command);
        return true;
    }
    return false;
}

}  // namespace

MenuItem::MenuItem(QObject* parent) : QAction(parent) {
    connect(this, &QAction::triggered, this, [this] { choose(); });
}

void MenuItem::setItemText(const QString& text) {
    setSeparator(text == QLatin1String("-"));
    setText(text);
}

void MenuItem::setCommandKey(const QString& keys) {
    setShortcut(QKeySequence(keys, QKeySequence::PortableText));
}

QString MenuItem::commandKey() const {
    return shortcut().toString(QKeySequence::PortableText);
}

void MenuItem::setAutoEnable(bool on) {
    autoEnable_ = on;
    updateEnabled();
}

void MenuItem::append(MenuItem* child) {
    child->setParent(this);
    items_.push_back(child);
    auto* popup = menu<QMenu*>();
    if (!popup) {
        popup = new QMenu();
        popup->setTitle(text());
        setMenu(popup);
        connect(this, &QObject::destroyed, popup, &QObject::deleteLater);
    }
    popup->addAction(child);
    updateEnabled();
}

MenuItem* MenuItem::find(const QString& name) {
    if (objectName() == name)
        return this;
    for (MenuItem* child : items_) {
        if (MenuItem* found = child->find(name))
            return found;
    }
    return nullptr;
}

void MenuItem::bind(std::function<bool()> handler) {
    handler_ = std::move(handler);
    updateEnabled();
}

bool MenuItem::defaultAction() {
    return runEditCommand(editCommandOf(objectName()));
}

bool MenuItem::hasDefaultAction() const {
    return editCommandOf(objectName()) != EditCommand::None;
}

void MenuItem::choose() {
    if (handler_ && handler_()) {
        return;
    }
    defaultAction();
}

// With AutoEnable an item is enabled when something serves it: a handler of its window, its
// class's default action, or items under it.
void MenuItem::updateEnabled() {
    if (autoEnable_) {
        setEnabled(isBound() || hasDefaultAction() || !items_.empty());
    }
}

QuitMenuItem::QuitMenuItem(QObject* parent) : MenuItem(parent) {
    setMenuRole(QAction::QuitRole);
}

bool QuitMenuItem::defaultAction() {
    Quit(0);
    return true;
}

PrefsMenuItem::PrefsMenuItem(QObject* parent) : MenuItem(parent) {
    setMenuRole(QAction::PreferencesRole);
}

MenuBar::MenuBar(QWidget* parent) : QMenuBar(parent) {}

void MenuBar::append(MenuItem* menu) {
    menu->setParent(this);
    menus_.push_back(menu);
    addAction(menu);
}

MenuItem* MenuBar::find(const QString& name) const {
    for (MenuItem* menu : menus_) {
        if (MenuItem* found = menu->find(name))
            return found;
    }
    return nullptr;
}

std::vector<MenuItem*> MenuBar::allItems() const {
    std::vector<MenuItem*> all;
    std::function<void(const MenuItem*)> collect = [&](const MenuItem* menu) {
        for (MenuItem* item : menu->items()) {
            all.push_back(item);
            collect(item);
        }
    };
    for (const MenuItem* menu : menus_) {
        collect(menu);
    }
    return all;
}

bool MenuBar::bind(const QString& name, std::function<bool()> handler) {
    MenuItem* item = find(name);
    if (item) {
        item->bind(std::move(handler));
    }
    return item != nullptr;
}

}  // namespace nestry::toolkit
