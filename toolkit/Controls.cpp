#include "Controls.h"

#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QValidator>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Accessibility.h"
#include "Application.h"
#include "Keys.h"
#include "Window.h"

namespace nestry::toolkit {

namespace {

// Gives the controls their interfaces for assistive technology; once, with the first control.
void installAccessibility();

// The widget whose top-left corner is the origin of window coordinates.
const QWidget* windowContent(const QWidget& control) {
    const auto* window = dynamic_cast<const Window*>(control.window());
    return window ? window->content() : control.window();
}

}  // namespace

void placeInWindow(QWidget& control, const QRect& windowRect) {
    const QWidget* parent = control.parentWidget();
    const QWidget* content = windowContent(control);
    const QPoint origin =
        parent && parent != content ? parent->mapTo(content, QPoint(0, 0)) : QPoint(0, 0);
    control.setGeometry(windowRect.translated(-origin));
}

QRect windowGeometry(const QWidget& control) {
    const QWidget* content = windowContent(control);
    return QRect(control.mapTo(content, QPoint(0, 0)), control.size());
}

Label::Label(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Labels take no pointer events: hovering or clicking goes to what lies beneath them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Label::setCaption(const QString& caption) {
    caption_ = caption;
    setText(QString(caption).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    fit();
}

void Label::setCaptionFont(const QFont& font) {
    captionFont_ = font;
    fit();
}

void Label::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

namespace {

// The font, or a smaller one of the same face, in which each line of the text takes at most the
// room given.
QFont fitting(QFont font, const QString& text, int room) {
    if (font.pixelSize() <= 0) {
        return font;
    }
    auto widest = [&font, &text] {
        const QFontMetrics metrics(font);
        int width = 0;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            width = std::max(width, metrics.horizontalAdvance(line));
        }
        return width;
    };
    while (widest() > room && font.pixelSize() > 6) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

}  // namespace

void Label::fit() {
    setFont(wordWrap() ? captionFont_ : fitting(captionFont_, text(), contentsRect().width()));
}

namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::MouseButtonRelease:  // pastes the selection on X11
        case QEvent::ContextMenu:         // its Paste and Cut
            return true;
        default:
            return false;
    }
}

// A key that puts its own character in, unlike Ctrl+V or Shift+Insert.
bool isTyping(const QEvent& event) {
    if (event.type() != QEvent::KeyPress) {
        return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(event);
    const QString text = key.text();
    return text.size() == 1 && text[0].isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

}  // namespace

// Marks the user's edits while they run, so that the typing rule judges those only. What the
// rule refuses of a paste is told by a beep; a typed key is the key filters' to tell.
class TextField::UserEdit {
  public:
    UserEdit(TextField& field, bool active, bool typed = false)
        : field_(field), active_(active), typed_(typed) {
        field_.userEdits_ += active_ ? 1 : 0;
    }
    ~UserEdit() {
        if (active_ && field_.userEdits_ == 1 && std::exchange(field_.refused_, false) && !typed_) {
            Beep();
        }
        field_.userEdits_ -= active_ ? 1 : 0;
    }
    UserEdit(const UserEdit&) = delete;
    UserEdit& operator=(const UserEdit&) = delete;

  private:
    TextField& field_;
    bool active_;
    bool typed_;
};

// What the user puts into the field: digits only under a mask, and no more than the field
// takes. Qt's own length limit would also cut what the program writes with setText; this
// rule leaves the program's texts alone.
class TextField::TypingRule : public QValidator {
  public:
    explicit TypingRule(TextField& field) : QValidator(&field), field_(field) {}

    State validate(QString& input, int& /*cursor*/) const override {
        if (field_.userEdits_ == 0) {
            return Acceptable;
        }
        // The edit put in what lies between the part it kept in front and the part behind.
        const QString& before = field_.before_;
        qsizetype front = 0;
        while (front < before.size() && front < input.size() && before[front] == input[front])
            ++front;
        qsizetype back = 0;
        while (back < before.size() - front && back < input.size() - front &&
               before[before.size() - 1 - back] == input[input.size() - 1 - back])
            ++back;
        const qsizetype inserted = input.size() - front - back;
        const auto refuse = [this] {
            field_.refused_ = true;
            return Invalid;
        };
        if (!field_.mask_.isEmpty()) {
            for (qsizetype i = front; i < front + inserted; ++i) {
                if (!input[i].isDigit())
                    return refuse();
            }
        }
        const qsizetype room = field_.allowance_ - (input.size() - inserted);
        if (inserted > room) {
            // Nothing of a paste that does not fit goes in: what fits of a number ("1.23456e+0"
            // of "1.23456e+05", "12345" of "123456") would read as another number.
            return refuse();
        }
        return Acceptable;
    }

  private:
    TextField& field_;
};

TextField::TextField(QWidget* parent) : QLineEdit(parent), textFont_(font()), allowance_(limit()) {
    installAccessibility();
    setValidator(new TypingRule(*this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        fit();
        before_ = text;
        // A longer text the program wrote holds the limit at its own length until the user
        // has shortened it to fit.
        const int length = static_cast<int>(text.size());
        if (userEdits_ == 0 || length <= limit()) {
            allowance_ = std::max(limit(), length);
        }
    });
}

int TextField::limit() const {
    return maximumCharacters_ > 0 ? maximumCharacters_ : std::numeric_limits<int>::max();
}

void TextField::setMaximumCharacters(int count) {
    maximumCharacters_ = count;
    allowance_ = std::max(limit(), static_cast<int>(text().size()));
}

void TextField::editAsUser(const std::function<void()>& edit) {
    const UserEdit scope(*this, true);
    edit();
}

void TextField::setMask(const QString& mask) {
    mask_ = mask;
}

void TextField::setFocusRing(bool on) {
    focusRing_ = on;
    setAttribute(Qt::WA_MacShowFocusRect, on);
    update();
}

// Styles other than macOS's draw their focus frame from the option's focus state, which a
// field without a focus ring does not pass on; the field keeps the focus all the same.
void TextField::initStyleOption(QStyleOptionFrame* option) const {
    QLineEdit::initStyleOption(option);
    if (!focusRing_) {
        option->state &= ~QStyle::State_HasFocus;
    }
}

void TextField::setTextFont(const QFont& font) {
    textFont_ = font;
    setFont(font);
    fit();
}

void TextField::setShrinkToFit(bool on) {
    shrinkToFit_ = on;
    fit();
}

int TextField::textRoom() const {
    // QLineEdit keeps two pixels either side of its contents and one for the cursor.
    constexpr int kMargin = 2;
    constexpr int kCursor = 1;
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * kMargin - kCursor;
}

QRect TextField::characterRect(int offset) const {
    const QString all = text();
    if (offset < 0 || offset >= all.size()) {
        return {};
    }
    // From where QLineEdit draws the cursor, by the widths of the characters in between.
    const QFontMetrics metrics = fontMetrics();
    const int cursor = cursorPosition();
    const QRect caret = cursorRect();
    const int x = caret.center().x() + metrics.horizontalAdvance(all.left(offset)) -
                  metrics.horizontalAdvance(all.left(cursor));
    const QRect character(x, caret.top(), metrics.horizontalAdvance(all.mid(offset, 1)),
                          caret.height());
    return QRect(mapToGlobal(character.topLeft()), character.size());
}

void TextField::fit() {
    if (!shrinkToFit_) {
        return;
    }
    QFont font = textFont_;
    const int room = textRoom();
    auto width = [this, &font] {
        return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text())));
    };
    while (width() > room && font.pixelSize() > kSmallestFit) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    const bool elided = width() > room;
    if (font != this->font()) {
        setFont(font);
    }
    if (elided != elided_) {
        elided_ = elided;
        update();
    }
    setToolTip(elided ? text() : QString());
}

void TextField::focusOutEvent(QFocusEvent* event) {
    // QLineEdit drops its selection when a menu bar opened from the keyboard takes the
    // focus; the Edit menu's Cut and Copy are for that selection.
    const bool toMenu = event->reason() == Qt::MenuBarFocusReason && hasSelectedText();
    const int start = selectionStart();
    const int length = static_cast<int>(selectedText().size());
    const bool cursorAtStart = cursorPosition() == start;
    QLineEdit::focusOutEvent(event);
    if (toMenu) {
        cursorAtStart ? setSelection(start + length, -length) : setSelection(start, length);
    }
}

void TextField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    fit();
}

void TextField::paintEvent(QPaintEvent* event) {
    if (!elided_) {
        QLineEdit::paintEvent(event);
        return;
    }
    // The frame as QLineEdit draws it, then the beginning of the text: the first digits are
    // the ones that tell the number.
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    room = room.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
}

bool TextField::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride &&
        (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier)) {
        // Ctrl combinations go to the menu's shortcuts first; unclaimed ones come back as
        // key presses.
        event->ignore();
        return true;
    }
    const UserEdit scope(*this, isUserInput(event->type()), isTyping(*event));
    if (event->type() == QEvent::KeyPress && KeyDown) {
        const auto text = keyText(*static_cast<QKeyEvent*>(event));
        if (text && KeyDown(*text)) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

namespace {

// A push button as assistive technologies see it: its Press runs the command the pointer's
// press runs. Qt's own interface would click the button, which the program leaves unhandled
// so that keyboard activation starts nothing.
class AccessiblePushButton : public QAccessibleWidget {
  public:
    explicit AccessiblePushButton(PushButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            text = button()->text().remove(QLatin1Char('&'));
        }
        return text;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            button()->runCommandForAssistiveTechnology();
        }
    }

  private:
    PushButton* button() const { return static_cast<PushButton*>(widget()); }
};

QAccessibleInterface* accessibleControl(const QString&, QObject* object) {
    if (auto* button = dynamic_cast<PushButton*>(object)) {
        return new AccessiblePushButton(button);
    }
    if (auto* field = dynamic_cast<TextField*>(object)) {
        return accessibleTextField(field);
    }
    if (auto* announcement = dynamic_cast<Announcement*>(object)) {
        return new QAccessibleWidget(announcement, QAccessible::Notification);
    }
    // A canvas shows a picture and a line separates; a plain widget would be read as an
    // empty filler.
    if (auto* canvas = dynamic_cast<Canvas*>(object)) {
        return new QAccessibleWidget(canvas, QAccessible::Graphic);
    }
    if (auto* line = dynamic_cast<Line*>(object)) {
        return new QAccessibleWidget(line, QAccessible::Separator);
    }
    return nullptr;
}

void installAccessibility() {
    static const bool installed = (QAccessible::installFactory(accessibleControl), true);
    Q_UNUSED(installed);
    installAccessibilityUpdates();
}

}  // namespace

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {
    installAccessibility();
}

void PushButton::runCommand() {
    if (isEnabled() && MouseDown) {
        const QPoint centre = rect().center();
        MouseDown(centre.x(), centre.y());
    }
}

namespace {

// The command a push button ran last, and by which route, until the user does something else.
struct LastRun {
    const QObject* button = nullptr;  // cleared when that button goes
    PushButton::Route route = PushButton::Route::Pointer;
    QElapsedTimer time;
};

LastRun& lastRun() {
    static LastRun run;
    return run;
}

// Ends the last run's click at any key and at a press of the pointer on any other control.
class ClickEnd : public QObject {
  public:
    explicit ClickEnd(QObject* parent) : QObject(parent) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                lastRun().button = nullptr;
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (watched->isWidgetType() && watched != lastRun().button) {
                    lastRun().button = nullptr;
                }
                break;
            default:
                break;
        }
        return false;
    }
};

}  // namespace

void PushButton::endClick() {
    lastRun().button = nullptr;
}

PushButton::~PushButton() {
    if (lastRun().button == this) {
        endClick();
    }
}

bool PushButton::sameClick(Route route) const {
    const LastRun& last = lastRun();
    return last.button == this && last.route != route &&
           last.time.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

void PushButton::ran(Route route) {
    static const bool watching = [] {
        qApp->installEventFilter(new ClickEnd(qApp));
        return true;
    }();
    Q_UNUSED(watching);
    LastRun& last = lastRun();
    last.button = this;
    last.route = route;
    last.time.start();
}

void PushButton::runCommandForAssistiveTechnology() {
    if (sameClick(Route::AssistiveTechnology)) {
        return;
    }
    if (isEnabled() && MouseDown) {
        ran(Route::AssistiveTechnology);
    }
    runCommand();
}

void PushButton::setCommandShortcuts(const QList<QKeySequence>& keys) {
    QStringList names;
    for (const QKeySequence& key : keys) {
        // Of the window, not the button: a button's own shortcut would click it, and only
        // while it is enabled and in sight.
        auto* shortcut = new QShortcut(key, window(), nullptr, nullptr, Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &PushButton::runCommand);
        names << key.toString(QKeySequence::NativeText);
    }
    const QString said = names.join(QStringLiteral(", "));
    const QString tip = toolTip().isEmpty() ? text().remove(QLatin1Char('&')) : toolTip();
    setToolTip(tip + QStringLiteral(" (") + said + QLatin1Char(')'));
    setAccessibleDescription(QStringLiteral("Shortcut: ") + said);
}

void PushButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled() && MouseDown &&
        !sameClick(Route::Pointer)) {
        ran(Route::Pointer);
        const QPoint at = event->position().toPoint();
        if (MouseDown(at.x(), at.y())) {
            event->accept();
            return;
        }
        // A message box shown by the handler took the release, or the handler disabled the
        // button, which then gets no release: pressing the button now would leave it drawn
        // down.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton) || !isEnabled()) {
            event->accept();
            return;
        }
    }
    QPushButton::mousePressEvent(event);
}

// The second press of a double click belongs to the click the first one made, which ran the
// command: the button only shows it pressed.
void PushButton::mouseDoubleClickEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
}

RadioButton::RadioButton(QWidget* parent) : QRadioButton(parent) {
    if (auto* group = dynamic_cast<GroupBox*>(parent)) {
        group->radioSet().addButton(this);
    }
    // Every route by which a user selects (a click, an arrow key, Space, an assistive
    // technology's Toggle or Press) ends in the button becoming checked; only the program's
    // own changes are set apart.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked && !settingValue_) {
            selectedByUser();
        }
    });
}

void RadioButton::selectedByUser() {
    PushButton::endClick();  // a choice between two presses makes them two clicks
    // While a sibling handles an arrow key, the selection's Action waits until Qt has also
    // moved the focus to this button, so that a focus move made by the Action stands.
    for (RadioButton* sibling :
         parentWidget()->findChildren<RadioButton*>(Qt::FindDirectChildrenOnly)) {
        if (sibling->handlingKey_) {
            sibling->keySelection_ = this;
            return;
        }
    }
    if (Action) {
        Action();
    }
}

void RadioButton::setCaptionFont(const QFont& font) {
    captionFont_ = font;
    fit();
}

void RadioButton::resizeEvent(QResizeEvent* event) {
    QRadioButton::resizeEvent(event);
    fit();
}

void RadioButton::fit() {
    // The room the style leaves the caption beside the indicator.
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this).width();
    setFont(fitting(captionFont_, text(), room));
}

void RadioButton::keyPressEvent(QKeyEvent* event) {
    handlingKey_ = true;
    keySelection_ = nullptr;
    QRadioButton::keyPressEvent(event);
    handlingKey_ = false;
    const QPointer<RadioButton> chosen = std::exchange(keySelection_, nullptr);
    if (chosen && chosen->Action) {
        chosen->Action();
    }
}

void RadioButton::setValue(bool selected) {
    if (selected == isChecked()) {
        return;
    }
    settingValue_ = true;
    QButtonGroup* set = group();
    if (set) {
        const bool exclusive = set->exclusive();
        set->setExclusive(false);
        setChecked(selected);
        set->setExclusive(exclusive);
    } else {
        const bool exclusive = autoExclusive();
        setAutoExclusive(false);
        setChecked(selected);
        setAutoExclusive(exclusive);
    }
    settingValue_ = false;
    // Qt takes the unselected buttons of a set out of the Tab chain while one is selected;
    // with none selected any more, Tab must reach them all again.
    if (set && !set->checkedButton()) {
        for (QAbstractButton* button : set->buttons()) {
            button->setFocusPolicy(Qt::FocusPolicy(button->focusPolicy() | Qt::TabFocus));
        }
    }
}

GroupBox::GroupBox(QWidget* parent) : QGroupBox(parent) {
    radioSet_.setExclusive(true);
}

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    installAccessibility();
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::setBackdrop(const QPixmap& picture) {
    fitted_ = QPixmap();
    backdrop_ = picture;
    update();
}

void Canvas::paintEvent(QPaintEvent*) {
    if (backdrop_.isNull()) {
        return;
    }
    QPainter painter(this);
    // A picture drawn at another ratio than the screen's (the 2x one at 150 %) would be
    // sampled pixel by pixel, and its small texts lose strokes ("df=1" reads "d!=1"): it is
    // resampled smoothly to the screen's pixels once, for each ratio the canvas meets.
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (qFuzzyCompare(backdrop_.devicePixelRatio(), ratio)) {
        painter.drawPixmap(0, 0, backdrop_);
        return;
    }
    if (fitted_.isNull() || !qFuzzyCompare(fitted_.devicePixelRatio(), ratio)) {
        const QSizeF size = backdrop_.deviceIndependentSize() * ratio;
        fitted_ = backdrop_.scaled(qRound(size.width()), qRound(size.height()),
                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        fitted_.setDevicePixelRatio(ratio);
    }
    painter.drawPixmap(0, 0, fitted_);
}

void Canvas::enterEvent(QEnterEvent* event) {
    if (MouseEnter)
        MouseEnter();
    QWidget::enterEvent(event);
}

void Canvas::leaveEvent(QEvent* event) {
    if (MouseExit)
        MouseExit();
    QWidget::leaveEvent(event);
}

Announcement::Announcement(QWidget* parent) : QWidget(parent) {
    installAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
}

Line::Line(QWidget* parent) : QWidget(parent) {
    installAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::setPoints(QPoint from, QPoint to) {
    from_ = from;
    to_ = to;
    place();
}

void Line::setThickness(int pixels) {
    thickness_ = pixels;
    place();
}

void Line::setColor(const QColor& color) {
    color_ = color;
    update();
}

void Line::place() {
    // Room for the pen on every side of the segment.
    const QRect bounds = QRect(from_, to_).normalized();
    placeInWindow(*this, bounds.adjusted(-thickness_, -thickness_, thickness_, thickness_));
}

void Line::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, from_.x() != to_.x() && from_.y() != to_.y());
    painter.setPen(QPen(color_, thickness_, Qt::SolidLine, Qt::FlatCap));
    const QPoint offset = windowGeometry(*this).topLeft();
    painter.drawLine(from_ - offset, to_ - offset);
}

TextArea::TextArea(QWidget* parent) : QTextEdit(parent) {}

void TextArea::setHideSelection(bool hide) {
    hideSelection_ = hide;
    applySelectionColours();
}

void TextArea::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applySelectionColours();
    }
}

// Qt draws the selection of a text without the focus in the palette's inactive colours: as
// the text's own, the selection does not show.
void TextArea::applySelectionColours() {
    if (!hideSelection_) {
        return;
    }
    QPalette colours = palette();
    const QBrush base = colours.brush(QPalette::Inactive, QPalette::Base);
    const QBrush text = colours.brush(QPalette::Inactive, QPalette::Text);
    if (colours.brush(QPalette::Inactive, QPalette::Highlight) != base ||
        colours.brush(QPalette::Inactive, QPalette::HighlightedText) != text) {
        colours.setBrush(QPalette::Inactive, QPalette::Highlight, base);
        colours.setBrush(QPalette::Inactive, QPalette::HighlightedText, text);
        setPalette(colours);
    }
}

Timer::Timer(QObject* parent) : QTimer(parent) {
    connect(this, &QTimer::timeout, this, [this] {
        if (Action)
            Action();
    });
}

void Timer::setPeriod(int milliseconds) {
    period_ = milliseconds;
    const Application* app = Application::instance();
    setInterval(std::max(1, milliseconds / (app ? app->timerSpeedUp() : 1)));
}

void Timer::setRunMode(RunMode mode) {
    if (mode == RunMode::Off) {
        stop();
        return;
    }
    setSingleShot(mode == RunMode::Single);
    start();
}

}  // namespace nestry::toolkit
