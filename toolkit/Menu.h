#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace nestry::toolkit {

// The standard editing commands of an Edit menu, acting on the focused text control.
enum class EditCommand { None, Undo, Cut, Copy, Paste, Delete, SelectAll };

// A menu or a menu item. A menu is an item with children; the text "-" makes a separator.
// When chosen, the handler bound by the window runs; if there is none, or it returns false,
// the item's own default action runs (quitting for a QuitMenuItem, its editing command for an
// item that has one).
class MenuItem : public QAction {
  public:
    explicit MenuItem(QObject* parent = nullptr);

    void setName(const QString& name) { setObjectName(name); }
    QString name() const { return objectName(); }
    void setItemText(const QString& text);  // '&' marks the access key
    QString itemText() const { return itemText_; }
    void setCommandKey(const QString& keys);  // portable text such as "Ctrl+Z"; "" for none
    QString commandKey() const;
    // With AutoEnable the item is enabled while something serves it: a handler of its window,
    // its class's default action, its editing command on the focused control, or items under
    // it.
    void setAutoEnable(bool on);
    bool autoEnable() const { return autoEnable_; }

    // Makes the item a standard editing command on the focused text control, answering the
    // platform's keys for it besides its command key. It acts only as that control allows: a
    // read-only field can be copied from and selected, nothing more.
    void setEditCommand(EditCommand command);
    EditCommand editCommand() const { return editCommand_; }

    void append(MenuItem* child);  // takes ownership (a QObject child)
    const std::vector<MenuItem*>& items() const { return items_; }
    MenuItem* find(const QString& name);

    void bind(std::function<bool()> handler);
    bool isBound() const { return static_cast<bool>(handler_); }

    // Brings the enabled state up to date with what serves the item now.
    void updateEnabled();

  protected:
    // The class's own action when no handler handled the item; false when there is none.
    virtual bool defaultAction();
    virtual bool hasDefaultAction() const;

  private:
    void choose();
    void updateShortcuts();
    // The text control the item's editing command acts on, as its menu bar follows it.
    QWidget* editingTarget() const;

    std::unique_ptr<QMenu> popup_;  // the menu of the items under this one
    std::vector<MenuItem*> items_;
    std::function<bool()> handler_;
    QString itemText_;
    QKeySequence commandKey_;
    bool autoEnable_ = true;
    EditCommand editCommand_ = EditCommand::None;
};

class QuitMenuItem : public MenuItem {
  public:
    explicit QuitMenuItem(QObject* parent = nullptr);

  protected:
    bool defaultAction() override;
    bool hasDefaultAction() const override { return true; }
};

class PrefsMenuItem : public MenuItem {
  public:
    explicit PrefsMenuItem(QObject* parent = nullptr);
};

class MenuBar : public QMenuBar {
  public:
    explicit MenuBar(QWidget* parent = nullptr);
    ~MenuBar() override;

    void append(MenuItem* menu);  // takes ownership
    const std::vector<MenuItem*>& menus() const { return menus_; }

    // Searches every level for the item of that name; nullptr when none bears it.
    MenuItem* find(const QString& name) const;
    // The item of that name, which the program knows is there: a name no item bears stops
    // the program with a message.
    MenuItem& item(const QString& name) const;

    // Every item under the menus, at all levels.
    std::vector<MenuItem*> allItems() const;

    // Binds a window's handler to the item of that name, which must exist.
    void bind(const QString& name, std::function<bool()> handler);

    // The text control the bar's editing commands act on.
    QWidget* editingTarget() const;

  private:
    class EditTracking;
    std::vector<MenuItem*> menus_;
    EditTracking* editTracking_;  // a QObject child
};

}  // namespace nestry::toolkit
