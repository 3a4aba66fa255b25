/*
 * Compares a newly built menu bar with a table of its menus and items, then checks that two bars
 * share no items or handlers. The table is walked by position, so order matters as much as
 * content. Each entry is looked at both through the toolkit's own lists and through Qt's action
 * lists, which must hold the same objects in the same order.
 */
#include <QMenu>
#include <QTest>

#include "MenuBar1.h"
#include "TestApplication.h"

using namespace nestry;

class MenuBar1Test : public QObject {
    Q_OBJECT

  private slots:
    void menusAndItemsInOrder() {
        // One expected item: itemClass is a label that the test works out by casting, and an empty
        // shortcut means that the item has none.
        struct Item {
            const char* itemClass;
            const char* name;
            const char* text;
            const char* shortcut;
        };
        struct Menu {
            const char* name;
            const char* text;
            std::vector<Item> items;
        };
        // clang-format off
        const Menu expected[] = {
            {"FileMenu", "&File", {
                {"Quit",  "FileQuit",      "E&xit",        ""},
                {"Prefs", "AboutItem",     "About Nestry", ""}}},
            {"EditMenu", "&Edit", {
                {"Plain", "EditUndo",      "&Undo",        "Ctrl+Z"},
                {"Plain", "UntitledMenu1", "-",            ""},
                {"Plain", "EditCut",       "Cu&t",         "Ctrl+X"},
                {"Plain", "EditCopy",      "&Copy",        "Ctrl+C"},
                {"Plain", "EditPaste",     "&Paste",       "Ctrl+V"},
                {"Plain", "EditClear",     "&Delete",      ""},
                {"Plain", "UntitledMenu0", "-",            ""},
                {"Plain", "EditSelectAll", "Select &All",  "Ctrl+A"}}},
            {"InfoMenu", "Window", {
                {"Plain", "ControlItem",   "Control",      ""},
                {"Plain", "InfoItem",      "Info",         ""}}},
        };
        // clang-format on
        MenuBar1 bar;
        // A failed QCOMPARE leaves the test function, so the indexing below runs only when the
        // sizes agree.
        QCOMPARE(bar.menus().size(), std::size(expected));
        QCOMPARE(bar.actions().size(), qsizetype(std::size(expected)));
        for (std::size_t m = 0; m < std::size(expected); ++m) {
            toolkit::MenuItem* menu = bar.menus()[m];
            // A toolkit item is itself the Qt action, so the pointers can be compared directly.
            QCOMPARE(bar.actions()[m], menu);
            QCOMPARE(menu->name(), QString(expected[m].name));
            QCOMPARE(menu->itemText(), QString(expected[m].text));
            QCOMPARE(menu->text(), QString(expected[m].text));
            QVERIFY(menu->autoEnable() && menu->isVisible());
            QVERIFY(menu->commandKey().isEmpty());
            QCOMPARE(menu->items().size(), expected[m].items.size());
            QCOMPARE(menu->menu<QMenu*>()->actions().size(), qsizetype(expected[m].items.size()));
            for (std::size_t i = 0; i < expected[m].items.size(); ++i) {
                const Item& want = expected[m].items[i];
                toolkit::MenuItem* item = menu->items()[i];
                QCOMPARE(menu->menu<QMenu*>()->actions()[i], item);
                QCOMPARE(item->name(), QString(want.name));
                QCOMPARE(item->itemText(), QString(want.text));
                // A separator keeps "-" as its item text but has an empty Qt text, so the two are
                // checked apart.
                QCOMPARE(item->text(), item->isSeparator() ? QString() : QString(want.text));
                QCOMPARE(item->commandKey(), QString(want.shortcut));
                QCOMPARE(item->isSeparator(), QString(want.text) == "-");
                QVERIFY(item->autoEnable() && item->isVisible());
                // Each special class is tried in turn, and an item that is neither counts as
                // "Plain".
                const QString itemClass = dynamic_cast<toolkit::QuitMenuItem*>(item)    ? "Quit"
                                          : dynamic_cast<toolkit::PrefsMenuItem*>(item) ? "Prefs"
                                                                                        : "Plain";
                QCOMPARE(itemClass, QString(want.itemClass));
                // The lookup by name must lead to this very item, so no two items may share a
                // name; even the two separators have different ones.
                QCOMPARE(bar.find(want.name), item);
            }
        }
    }

    void eachBarIsIndependent() {
        MenuBar1 first;
        MenuBar1 second;
        QVERIFY(first.find("EditCopy") != second.find("EditCopy"));
        // Binding in one bar must leave the item of the same name in the other unbound, since each
        // window has its own bar.
        first.bind("InfoItem", [] { return true; });
        QVERIFY(first.find("InfoItem")->isBound());
        QVERIFY(!second.find("InfoItem")->isBound());
        QVERIFY(dynamic_cast<MenuBar1*>(toolkit::Application::instance()->menuBar()));
    }
};

NESTRY_TEST_MAIN(MenuBar1Test)
#include "MenuBar1Test.moc"
