#include "ControlWnd.h"

#include <algorithm>
#include <vector>

#include "AboutWnd.h"
#include "Application.h"
#include "Fonts.h"
#include "MenuBar1.h"
#include "Pictures.h"
#include "Windows.h"
#include "helpWnd.h"

namespace nestry {

namespace {

enum class Kind { PushButton, Label, TextField, RadioButton, GroupBox, Canvas, Line };

constexpr bool shown = true;
constexpr bool hidden = false;
constexpr bool enabled = true;
constexpr bool disabled = false;
constexpr int noTab = -1;

constexpr char kCredit[] = "Nestry 2.0 \u2014 written by the Nestry developers";

// The controls in the order they are built; later ones lie above earlier ones. Positions are
// window coordinates, also inside the group boxes. A line runs from (left, top) to
// (width, height).
struct ControlRow {
    const char* name;
    Kind kind;
    const char* parent;  // "" for the window
    int left, top, width, height;
    const char* caption;
    bool visible;
    bool enabled;
    int tab;
};

// clang-format off
constexpr ControlRow kControls[] = {
    {"ClearBtn",      Kind::PushButton,  "",         380, 469,  90,  35, "Clear All",               shown,  enabled,   4},
    {"helpBtn",       Kind::PushButton,  "",         550, 469,  90,  35, "Info",                    shown,  enabled,   5},
    {"computeBtn",    Kind::PushButton,  "",          40, 470,  90,  35, "Calculate",               shown,  enabled,  14},
    {"titleCANVAS",   Kind::Canvas,      "",          63,   4, 555,  58, "",                        shown,  enabled,  15},
    {"copyLabel",     Kind::Label,       "",         209,  49, 285,  20, kCredit,                   hidden, enabled,  16},
    {"Blabel",        Kind::Label,       "",          60, 229, 171,  20, "Baseline Model",          hidden, enabled,  18},
    {"CHIgroup",      Kind::GroupBox,    "",          60, 100, 548, 100, "Chi-Square",              shown,  enabled,  17},
    {"MLRadioButton", Kind::RadioButton, "CHIgroup",  80, 130, 160,  20, "ML Goodness-of-fit",      shown,  enabled,   1},
    {"SBRadioButton", Kind::RadioButton, "CHIgroup",  80, 162, 160,  20, "Satorra-Bentler Scaled",  shown,  enabled,   2},
    {"SEMgroup",      Kind::GroupBox,    "CHIgroup", 348, 100, 260, 100, "SEM Program",             hidden, enabled,   3},
    {"ERadioButton",  Kind::RadioButton, "SEMgroup", 363, 124,  80,  20, "EQS",                     shown,  enabled,   3},
    {"MRadioButton",  Kind::RadioButton, "SEMgroup", 363, 148,  80,  20, "Mplus",                   shown,  enabled,   4},
    {"LRadioButton",  Kind::RadioButton, "SEMgroup", 363, 172,  80,  20, "LISREL",                  shown,  enabled,   5},
    {"Nlabel",        Kind::Label,       "",         260, 229, 191,  20, "Nested Comparison Model", hidden, enabled,  19},
    {"RCHIlabel",     Kind::Label,       "",         453, 269,  80,  20, "ML Diff",                 hidden, enabled,  26},
    {"RDFlabel",      Kind::Label,       "",         453, 299,  80,  20, "df Diff",                 hidden, enabled,  27},
    {"RPlabel",       Kind::Label,       "",         453, 408,  80,  20, "Probability",             hidden, enabled,  29},
    {"BSfld",         Kind::TextField,   "",         138, 408,  80,  20, "",                        hidden, enabled,  34},
    {"NSfld",         Kind::TextField,   "",         348, 408,  80,  20, "",                        hidden, enabled,  36},
    {"BSlabel",       Kind::Label,       "",          45, 401,  90,  35, "ML\r\nScale factor ",     hidden, enabled,  35},
    {"NSlabel",       Kind::Label,       "",         258, 401,  81,  35, "ML\r\nScale factor",      hidden, enabled,  37},
    {"RSBCHIlabel",   Kind::Label,       "",         453, 329,  80,  20, "SB Diff",                 hidden, enabled,  38},
    {"BCHIlabel",     Kind::Label,       "",          45, 269,  90,  20, "ML Chi-Square",           hidden, enabled,  20},
    {"BCHIfld",       Kind::TextField,   "",         138, 269,  80,  20, "",                        hidden, enabled,   6},
    {"BDFlabel",      Kind::Label,       "",          45, 299,  90,  20, "df ",                     hidden, enabled,  22},
    {"BDFfld",        Kind::TextField,   "",         138, 299,  80,  20, "",                        hidden, enabled,   7},
    {"BSBCHIlabel",   Kind::Label,       "",          45, 329,  90,  20, "SB Chi-Square",           hidden, enabled,  31},
    {"BSBCHIfld",     Kind::TextField,   "",         138, 329,  80,  20, "",                        hidden, enabled,   8},
    {"NCHIlabel",     Kind::Label,       "",         255, 269,  90,  20, "ML Chi-Square",           hidden, enabled,  21},
    {"NCHIfld",       Kind::TextField,   "",         348, 269,  80,  20, "",                        hidden, enabled,  10},
    {"NDFlabel",      Kind::Label,       "",         255, 299,  90,  20, "df ",                     hidden, enabled,  23},
    {"NDFfld",        Kind::TextField,   "",         348, 299,  80,  20, "",                        hidden, enabled,  11},
    {"NSBCHIlabel",   Kind::Label,       "",         255, 329,  90,  20, "SB Chi-Square",           hidden, enabled,  33},
    {"NSBCHIfld",     Kind::TextField,   "",         348, 329,  80,  20, "",                        hidden, enabled,  12},
    {"NTWLSBlabel",   Kind::Label,       "",          45, 359,  81,  37, "NTWLS\r\nChi-Square",     hidden, enabled,  46},
    {"NTWLSBfld",     Kind::TextField,   "",         138, 366,  80,  20, "",                        hidden, enabled,   9},
    {"NTWLSNlabel",   Kind::Label,       "",         258, 359,  81,  32, "NTWLS\r\nChi-Square",     hidden, enabled,  48},
    {"NTWLSNfld",     Kind::TextField,   "",         348, 366,  80,  20, "",                        hidden, enabled,  13},
    {"RCHIfld",       Kind::TextField,   "",         536, 269,  80,  20, "",                        hidden, enabled,  25},
    {"RDFfld",        Kind::TextField,   "",         536, 299,  80,  20, "",                        hidden, enabled,  28},
    {"RSBCHIfld",     Kind::TextField,   "",         536, 329,  80,  20, "",                        hidden, enabled,  39},
    {"RPfld",         Kind::TextField,   "",         536, 408,  80,  20, "",                        hidden, enabled,  30},
    {"RR1",           Kind::Line,        "",          40, 252, 620, 252, "",                        hidden, enabled, noTab},
    {"RR2",           Kind::Line,        "",          40, 225, 620, 225, "",                        hidden, enabled, noTab},
    {"NewBtn",        Kind::PushButton,  "",         210, 469,  90,  35, "\u2190 New",              shown,  disabled, 50},
    {"WarnLabel",     Kind::Label,       "",         472, 376, 144,  27, "Warning: Negative chi-square difference\r\n",
                                                                                                    hidden, enabled,  51},
};
// clang-format on

struct LabelLook {
    std::initializer_list<const char*> labels;
    Qt::Alignment alignment;
    int size;
    bool bold;
    QColor color;
    bool twoLines;
};

const QColor kBlack(0, 0, 0);
const QColor kResultGreen(64, 128, 0);

// clang-format off
const LabelLook kLabelLooks[] = {
    {{"copyLabel"},                                           Qt::AlignHCenter, 11, false, QColor(0, 109, 0), false},
    {{"Blabel", "Nlabel"},                                    Qt::AlignHCenter, 14, true,  kBlack,            false},
    {{"BCHIlabel", "NCHIlabel", "BDFlabel", "NDFlabel"},      Qt::AlignRight,   12, false, kBlack,            false},
    {{"BSBCHIlabel", "NSBCHIlabel"},                          Qt::AlignLeft,    12, false, kBlack,            false},
    {{"NTWLSBlabel", "NTWLSNlabel"},                          Qt::AlignRight,   12, false, kBlack,            true},
    {{"BSlabel", "NSlabel"},                                  Qt::AlignRight,   12, true,  kResultGreen,      true},
    {{"RCHIlabel", "RDFlabel", "RSBCHIlabel", "RPlabel"},     Qt::AlignRight,   12, true,  kResultGreen,      false},
    {{"WarnLabel"},                                           Qt::AlignRight,    9, false, QColor(221, 0, 0), true},
};
// clang-format on

enum class Filter { Decimal, WholeNumber, None };

using KeyHandler = bool (ControlWnd::*)(const QString&);

struct FieldRow {
    const char* name;
    bool readOnly;
    int maximumCharacters;
    Filter filter;
    KeyHandler keyDown;
    const char* mask;
    bool focusRing;
    const char* accessibleName;  // its column and row, for screen readers
};

// clang-format off
constexpr FieldRow kFields[] = {
    {"BCHIfld",   false, 10, Filter::Decimal,     &ControlWnd::BCHIfld_KeyDown,   "",      true,  "Baseline ML Chi-Square"},
    {"BDFfld",    false,  5, Filter::WholeNumber, &ControlWnd::BDFfld_KeyDown,    "",      true,  "Baseline df"},
    {"BSBCHIfld", false, 10, Filter::Decimal,     &ControlWnd::BSBCHIfld_KeyDown, "",      true,  "Baseline SB Chi-Square"},
    {"NTWLSBfld", false, 10, Filter::Decimal,     &ControlWnd::NTWLSBfld_KeyDown, "",      true,  "Baseline NTWLS Chi-Square"},
    {"BSfld",     true,  10, Filter::Decimal,     &ControlWnd::BSfld_KeyDown,     "",      true,  "Baseline ML Scale factor"},
    {"NCHIfld",   false, 10, Filter::Decimal,     &ControlWnd::NCHIfld_KeyDown,   "",      true,  "Nested ML Chi-Square"},
    {"NDFfld",    false,  5, Filter::WholeNumber, &ControlWnd::NDFfld_KeyDown,    "",      true,  "Nested df"},
    {"NSBCHIfld", false, 10, Filter::Decimal,     &ControlWnd::NSBCHIfld_KeyDown, "",      true,  "Nested SB Chi-Square"},
    {"NTWLSNfld", false, 10, Filter::Decimal,     &ControlWnd::NTWLSNfld_KeyDown, "",      true,  "Nested NTWLS Chi-Square"},
    {"NSfld",     true,  10, Filter::Decimal,     &ControlWnd::NSfld_KeyDown,     "",      true,  "Nested ML Scale factor"},
    {"RCHIfld",   true,  10, Filter::Decimal,     &ControlWnd::RCHIfld_KeyDown,   "",      true,  "ML Diff"},
    {"RDFfld",    true,   5, Filter::None,        nullptr,                        "#####", true,  "df Diff"},
    {"RSBCHIfld", true,  10, Filter::Decimal,     &ControlWnd::RSBCHIfld_KeyDown, "",      true,  "SB Diff"},
    {"RPfld",     true,  10, Filter::Decimal,     &ControlWnd::RPfld_KeyDown,     "",      false, "Probability"},
};
// clang-format on

struct TooltipRow {
    const char* name;
    const char* tooltip;
};

constexpr TooltipRow kTooltips[] = {
    {"MLRadioButton",
     "Test the difference between two chi-square values based on maximum likelihood "
     "estimation without any rescaling."},
    {"SBRadioButton",
     "Test the difference between two Satorra-Bentler rescaled chi-square values."},
    {"NewBtn", "Move Nested Comparison data to Baseline in preparation for another test"},
};

using MouseDownHandler = bool (ControlWnd::*)(int, int);
using ActionHandler = void (ControlWnd::*)();

constexpr std::pair<const char*, MouseDownHandler> kButtonHandlers[] = {
    {"ClearBtn", &ControlWnd::ClearBtn_MouseDown},
    {"helpBtn", &ControlWnd::helpBtn_MouseDown},
    {"computeBtn", &ControlWnd::computeBtn_MouseDown},
    {"NewBtn", &ControlWnd::NewBtn_MouseDown},
};

constexpr std::pair<const char*, ActionHandler> kRadioHandlers[] = {
    {"MLRadioButton", &ControlWnd::MLRadioButton_Action},
    {"SBRadioButton", &ControlWnd::SBRadioButton_Action},
    {"ERadioButton", &ControlWnd::ERadioButton_Action},
    {"MRadioButton", &ControlWnd::MRadioButton_Action},
    {"LRadioButton", &ControlWnd::LRadioButton_Action},
};

template <class Row, std::size_t N>
const Row* rowNamed(const Row (&rows)[N], const QString& name) {
    const auto found = std::find_if(std::begin(rows), std::end(rows), [&](const Row& row) {
        return name == QLatin1String(row.name);
    });
    return found == std::end(rows) ? nullptr : found;
}

template <class Handler, std::size_t N>
Handler handlerNamed(const std::pair<const char*, Handler> (&rows)[N], const QString& name) {
    for (const auto& [control, handler] : rows) {
        if (name == QLatin1String(control))
            return handler;
    }
    return nullptr;
}

void setTextColor(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget.setPalette(palette);
}

void applyLabelLook(toolkit::Label& label) {
    for (const LabelLook& look : kLabelLooks) {
        for (const char* name : look.labels) {
            if (label.objectName() == QLatin1String(name)) {
                label.setAlignment(look.alignment | Qt::AlignTop);
                label.setWordWrap(look.twoLines);
                label.setCaptionFont(systemFont(look.size, look.bold));
                setTextColor(label, look.color);
                return;
            }
        }
    }
}

void applyFieldProperties(toolkit::TextField& field, const FieldRow& row) {
    field.setFont(systemFont(12, false));
    field.setAlignment(Qt::AlignCenter);
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field.setPalette(palette);
    field.setFrame(true);
    field.setEchoMode(QLineEdit::Normal);
    field.setFocusPolicy(Qt::StrongFocus);
    field.setReadOnly(row.readOnly);
    field.setMaximumCharacters(row.maximumCharacters);
    field.setMask(QString::fromLatin1(row.mask));
    field.setFocusRing(row.focusRing);
    field.setAccessibleName(QString::fromUtf8(row.accessibleName));
}

QWidget* createControl(Kind kind, QWidget* parent) {
    switch (kind) {
        case Kind::PushButton:
            return new toolkit::PushButton(parent);
        case Kind::Label:
            return new toolkit::Label(parent);
        case Kind::TextField:
            return new toolkit::TextField(parent);
        case Kind::RadioButton:
            return new toolkit::RadioButton(parent);
        case Kind::GroupBox:
            return new toolkit::GroupBox(parent);
        case Kind::Canvas:
            return new toolkit::Canvas(parent);
        case Kind::Line:
            return new toolkit::Line(parent);
    }
    return nullptr;
}

void applyProperties(QWidget& widget, const ControlRow& row) {
    const QString caption = QString::fromUtf8(row.caption);
    const QRect rect(row.left, row.top, row.width, row.height);
    switch (row.kind) {
        case Kind::PushButton: {
            auto& button = static_cast<toolkit::PushButton&>(widget);
            toolkit::placeInWindow(button, rect);
            button.setText(caption);
            button.setFont(systemFont(12, true));
            button.setDefault(true);
            button.setFocusPolicy(Qt::NoFocus);
            break;
        }
        case Kind::Label: {
            auto& label = static_cast<toolkit::Label&>(widget);
            toolkit::placeInWindow(label, rect);
            label.setCaption(caption);
            applyLabelLook(label);
            break;
        }
        case Kind::TextField: {
            auto& field = static_cast<toolkit::TextField&>(widget);
            toolkit::placeInWindow(field, rect);
            applyFieldProperties(field, *rowNamed(kFields, field.objectName()));
            break;
        }
        case Kind::RadioButton: {
            auto& radio = static_cast<toolkit::RadioButton&>(widget);
            toolkit::placeInWindow(radio, rect);
            radio.setText(caption);
            radio.setFont(timesFont(14, false));
            radio.setValue(false);
            radio.setFocusPolicy(Qt::StrongFocus);
            break;
        }
        case Kind::GroupBox: {
            auto& group = static_cast<toolkit::GroupBox&>(widget);
            toolkit::placeInWindow(group, rect);
            group.setTitle(caption);
            group.setFont(systemFont(14, true));
            break;
        }
        case Kind::Canvas:
            toolkit::placeInWindow(widget, rect);
            break;
        case Kind::Line: {
            auto& line = static_cast<toolkit::Line&>(widget);
            line.setThickness(2);
            line.setColor(QColor(0, 128, 0));
            line.setPoints(QPoint(row.left, row.top), QPoint(row.width, row.height));
            break;
        }
    }
    if (const TooltipRow* tip = rowNamed(kTooltips, widget.objectName())) {
        widget.setToolTip(QString::fromUtf8(tip->tooltip));
    }
    if (!caption.isEmpty()) {
        // Read out on one line; without a name of its own Qt would name a control after the
        // title of the group box it sits in.
        widget.setAccessibleName(caption.simplified());
    }
    widget.setEnabled(row.enabled);
    widget.setVisible(row.visible);
}

}  // namespace

ControlWnd::ControlWnd() {
    Layout();
    CreateControls();
    AddMenuHandlers();
}

void ControlWnd::Layout() {
    toolkit::WindowSettings settings;
    settings.title = QStringLiteral("Nestry");
    settings.frame = toolkit::Frame::Document;
    settings.size = QSize(680, 525);
    settings.resizable = false;
    settings.closeButton = true;
    settings.minimizeButton = true;
    settings.maximizeButton = false;
    settings.background = QColor(255, 255, 235);
    settings.placement = toolkit::Placement::Default;
    settings.visible = true;
    apply(settings);

    // Closing the calculator, whatever closed it, ends the program.
    Close = [] { toolkit::Quit(0); };
}

void ControlWnd::CreateControls() {
    for (const ControlRow& row : kControls) {
        const QString name = QString::fromLatin1(row.name);
        QWidget* parent =
            *row.parent ? controls_.value(QString::fromLatin1(row.parent)) : content();
        QWidget* widget = createControl(row.kind, parent);
        widget->setObjectName(name);
        controls_.insert(name, widget);
        if (name == QLatin1String("titleCANVAS")) {
            titleCANVAS().setBackdrop(Title550());
        }
        applyProperties(*widget, row);
        attachHandlers(name, *widget);
    }
    chainTabOrder();
}

void ControlWnd::attachHandlers(const QString& name, QWidget& control) {
    if (const MouseDownHandler handler = handlerNamed(kButtonHandlers, name)) {
        static_cast<toolkit::PushButton&>(control).MouseDown = [this, handler](int x, int y) {
            return (this->*handler)(x, y);
        };
    }
    if (const ActionHandler handler = handlerNamed(kRadioHandlers, name)) {
        static_cast<toolkit::RadioButton&>(control).Action = [this, handler] {
            (this->*handler)();
        };
    }
    if (const FieldRow* field = rowNamed(kFields, name); field && field->keyDown) {
        const KeyHandler handler = field->keyDown;
        static_cast<toolkit::TextField&>(control).KeyDown = [this, handler](const QString& key) {
            return (this->*handler)(key);
        };
    }
    if (name == QLatin1String("titleCANVAS")) {
        auto& canvas = static_cast<toolkit::Canvas&>(control);
        canvas.MouseEnter = [this] { titleCANVAS_MouseEnter(); };
        canvas.MouseExit = [this] { titleCANVAS_MouseExit(); };
    }
}

// Keyboard order follows the tab indices within each parent, group boxes taking their
// children along at their own place.
void ControlWnd::chainTabOrder() {
    std::vector<QWidget*> order;
    std::function<void(const QString&)> visit = [&](const QString& parent) {
        std::vector<const ControlRow*> children;
        for (const ControlRow& row : kControls) {
            if (parent == QLatin1String(row.parent) && row.tab != noTab) {
                children.push_back(&row);
            }
        }
        std::stable_sort(children.begin(), children.end(),
                         [](const ControlRow* a, const ControlRow* b) { return a->tab < b->tab; });
        for (const ControlRow* row : children) {
            QWidget* widget = controls_.value(QString::fromLatin1(row->name));
            if (row->kind == Kind::GroupBox) {
                visit(QString::fromLatin1(row->name));
            } else if (widget->focusPolicy() & Qt::TabFocus) {
                order.push_back(widget);
            }
        }
    };
    visit(QString());
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

// Menu handlers are named after their item and event; the leading underscore such names
// often carry is left off, since C++ reserves names that begin with one and a capital.
void ControlWnd::AddMenuHandlers() {
    toolkit::MenuBar& bar = *windowMenuBar();
    bar.bind(QStringLiteral("FileQuit"), [this] { return FileQuit_Action(); });
    bar.bind(QStringLiteral("InfoItem"), [this] { return InfoItem_Action(); });
    bar.bind(QStringLiteral("AboutItem"), [this] { return AboutItem_Action(); });
}

bool ControlWnd::FileQuit_Action() {
    toolkit::Quit(0);
    return true;
}

bool ControlWnd::InfoItem_Action() {
    windows::helpWnd().Show();
    return true;
}

bool ControlWnd::AboutItem_Action() {
    windows::AboutWnd().Show();
    return true;
}

}  // namespace nestry
