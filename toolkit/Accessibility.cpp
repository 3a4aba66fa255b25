#include "Accessibility.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

#include "Controls.h"

#ifdef NESTRY_ATSPI
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#endif

namespace nestry::toolkit {

namespace {

struct Span {
    int start;
    int end;
};

// The items of a one-line text between boundaries of a kind, in order and covering the text:
// its characters; its words and the runs between them; its sentences. Its line and its
// paragraph are the whole text.
std::vector<Span> items(const QString& text, QAccessible::TextBoundaryType boundary) {
    const int length = static_cast<int>(text.size());
    QTextBoundaryFinder::BoundaryType type = QTextBoundaryFinder::Grapheme;
    switch (boundary) {
        case QAccessible::CharBoundary:
            type = QTextBoundaryFinder::Grapheme;
            break;
        case QAccessible::WordBoundary:
            type = QTextBoundaryFinder::Word;
            break;
        case QAccessible::SentenceBoundary:
            type = QTextBoundaryFinder::Sentence;
            break;
        case QAccessible::ParagraphBoundary:
        case QAccessible::LineBoundary:
        case QAccessible::NoBoundary:
            return length > 0 ? std::vector<Span>{{0, length}} : std::vector<Span>{};
    }
    std::vector<Span> spans;
    QTextBoundaryFinder finder(type, text);
    int start = 0;
    // Every step lands further on or, past the last boundary, at -1: at most one step a
    // character. (Qt's own search went on stepping at the end of the text for good.)
    for (qsizetype at = finder.toNextBoundary(); at > start && at <= length;
         at = finder.toNextBoundary()) {
        // Qt's word boundaries also lie between the marks of a run of punctuation; an item
        // ends only where a word starts or ends.
        const bool ends = type != QTextBoundaryFinder::Word || at == length ||
                          (finder.boundaryReasons() &
                           (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem));
        if (ends) {
            spans.push_back({start, static_cast<int>(at)});
            start = static_cast<int>(at);
        }
    }
    if (start < length) {
        spans.push_back({start, length});
    }
    return spans;
}

enum class Side { Before, At, After };

// The item at an offset, or the one before or after it. At the end of the text there is no
// character, but the word, sentence and line are the last ones: those a reader at the end of
// the field asks for. Offsets outside the text give nothing, as Qt's interfaces do.
QString textAround(const QString& text, int offset, QAccessible::TextBoundaryType boundary,
                   Side side, int* startOffset, int* endOffset) {
    const int length = static_cast<int>(text.size());
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset > length) {
        return {};
    }
    const std::vector<Span> spans = items(text, boundary);
    const int count = static_cast<int>(spans.size());
    int at = 0;
    while (at < count && spans[at].end <= offset) {
        ++at;
    }
    if (at == count && count > 0 && boundary != QAccessible::CharBoundary) {
        at = count - 1;
    }
    const int index = side == Side::Before ? at - 1 : side == Side::After ? at + 1 : at;
    if (index < 0 || index >= count) {
        *startOffset = *endOffset = index < 0 ? 0 : length;
        return {};
    }
    *startOffset = spans[index].start;
    *endOffset = spans[index].end;
    return text.mid(*startOffset, *endOffset - *startOffset);
}

class AccessibleTextField : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
  public:
    explicit AccessibleTextField(TextField* field)
        : QAccessibleWidget(field, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = field()->isReadOnly();
        state.editable = !field()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value ? field()->text() : QAccessibleWidget::text(kind);
    }

    void setText(QAccessible::Text kind, const QString& text) override {
        if (kind == QAccessible::Value) {
            replaceText(0, characterCount(), text);
        } else {
            QAccessibleWidget::setText(kind, text);
        }
    }

    // --- The text

    QString text(int startOffset, int endOffset) const override {
        const int length = characterCount();
        const int start = std::clamp(startOffset, 0, length);
        const int end = endOffset < 0 ? length : std::clamp(endOffset, start, length);
        return field()->text().mid(start, end - start);
    }

    int characterCount() const override { return static_cast<int>(field()->text().size()); }

    // The field has one style: one run, over the whole text, whatever the offset in it. (Qt's
    // runs have no length, and a screen reader that reads a line run by run loses its end.)
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        const int length = characterCount();
        offset = offset == -1 ? length : offset;
        if (offset < 0 || offset > length) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = length;
        return {};
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override {
        return textAround(field()->text(), position(offset), boundary, Side::Before, startOffset,
                          endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        return textAround(field()->text(), position(offset), boundary, Side::At, startOffset,
                          endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override {
        return textAround(field()->text(), position(offset), boundary, Side::After, startOffset,
                          endOffset);
    }

    // --- Caret and selection

    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }

    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && field()->hasSelectedText()) {
            *startOffset = field()->selectionStart();
            *endOffset = field()->selectionEnd();
        }
    }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            field()->deselect();
        }
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0) {
            return;
        }
        const int length = characterCount();
        const int start = std::clamp(startOffset, 0, length);
        const int end = endOffset < 0 ? length : std::clamp(endOffset, 0, length);
        field()->setSelection(start, end - start);
    }

    // --- Where the text lies

    QRect characterRect(int offset) const override { return field()->characterRect(offset); }
    int offsetAtPoint(const QPoint& point) const override {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int) override { field()->setCursorPosition(startIndex); }

    // --- Edits, which are the user's: the field's limits hold, and a read-only field takes
    // none (Qt's interface would write into it).

    void deleteText(int startOffset, int endOffset) override {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (field()->isReadOnly()) {
            return;
        }
        const int length = characterCount();
        const int start = std::clamp(startOffset, 0, length);
        const int end = endOffset < 0 ? length : std::clamp(endOffset, start, length);
        field()->editAsUser([&] {
            field()->setSelection(start, end - start);
            field()->insert(text);
        });
    }

  private:
    TextField* field() const { return static_cast<TextField*>(widget()); }

    // AT-SPI's offsets -1 (the end) and -2 (the caret), as Qt's line edit reads them.
    int position(int offset) const {
        return offset == -1 ? characterCount() : offset == -2 ? cursorPosition() : offset;
    }
};

#ifdef NESTRY_ATSPI
// Qt 6.4's bridge to AT-SPI tells a control that comes into sight as "showing" only, and passes
// no other state change on than checked, active, enabled and focused. A screen reader that has
// read the control while it was hidden keeps it "not visible" then, and leaves it out of its
// review of the screen. The toolkit says "visible" itself, on the connection Qt's bridge made
// to the accessibility bus and for the object path the bridge gives the control.
void tellAtSpi(QAccessibleInterface* accessible, bool visible) {
    const QDBusConnection bus(QStringLiteral("a11y"));
    if (!accessible || !bus.isConnected()) {
        return;
    }
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") +
                         QString::number(QAccessible::uniqueId(accessible));
    QDBusMessage signal = QDBusMessage::createSignal(
        path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    QDBusArgument application;
    application.beginStructure();
    application << bus.baseService()
                << QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"));
    application.endStructure();
    signal << QStringLiteral("visible") << int{visible} << 0 << QVariant::fromValue(QDBusVariant(0))
           << QVariant::fromValue(application);
    bus.send(signal);
}
#endif

QAccessible::UpdateHandler nextHandler = nullptr;  // what stood before: Qt's bridge if none
QPointer<QObject> focusTold;                       // the control whose focus was told last

void passOn(QAccessibleEvent* event) {
    // Qt reaches its platform's bridge only from an update without a handler installed.
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(nextHandler);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(current);
}

// A control in sight or out of it: Qt tells that it is showing or not; this tells the state
// that makes it so, which Qt leaves out.
void tellVisible(QObject* object, bool visible) {
    QAccessible::State changed;
    changed.invisible = true;
    QAccessibleStateChangeEvent change(object, changed);
    passOn(&change);
#ifdef NESTRY_ATSPI
    tellAtSpi(QAccessible::queryAccessibleInterface(object), visible);
#else
    Q_UNUSED(visible);
#endif
}

void screen(QAccessibleEvent* event) {
    QObject* object = event->object();
    switch (event->type()) {
        case QAccessible::Focus:
            passOn(event);
            focusTold = object;
            return;
        case QAccessible::TextCaretMoved:
        case QAccessible::TextSelectionChanged:
            // A field tells its caret and selection while it has the focus and was told to have
            // it. Qt tells them when the program writes into a field before giving it the focus
            // and when a field selects its text as the focus enters it; a screen reader takes
            // that for the focus itself, quietly, and then says nothing of the focus event that
            // follows. A field that loses the focus drops its selection, which is no news.
            if (auto* field = dynamic_cast<TextField*>(object);
                field && (object != focusTold || !field->hasFocus())) {
                return;
            }
            break;
        case QAccessible::ObjectShow:
        case QAccessible::ObjectHide:
            passOn(event);
            if (object) {
                tellVisible(object, event->type() == QAccessible::ObjectShow);
            }
            return;
        default:
            break;
    }
    passOn(event);
}

}  // namespace

QAccessibleInterface* accessibleTextField(TextField* field) {
    return new AccessibleTextField(field);
}

void announce(QWidget& control, const QString& message) {
    QWidget* window = control.window();
    Announcement* announcement = nullptr;
    // By its class, which findChild cannot tell from any other widget's.
    for (QObject* child : window->children()) {
        if (auto* found = dynamic_cast<Announcement*>(child)) {
            announcement = found;
        }
    }
    if (!announcement) {
        announcement = new Announcement(window);
    }
    announcement->setAccessibleName(message);
    // A notification is read out as it comes into sight.
    announcement->hide();
    announcement->show();
}

void installAccessibilityUpdates() {
    static const bool installed = [] {
        nextHandler = QAccessible::installUpdateHandler(screen);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace nestry::toolkit
