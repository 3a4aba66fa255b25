#include "helpWnd.h"

#include <QApplication>
#include <utility>

#include "Fonts.h"

namespace nestry {

helpWnd::helpWnd(WindowRoutes routes) : routes_(std::move(routes)) {
    Layout();
    CreateControls();
    AddMenuHandlers();
}

void helpWnd::Layout() {
    toolkit::WindowSettings settings;
    settings.title = QStringLiteral("Info");
    settings.frame = toolkit::Frame::Document;
    settings.size = QSize(550, 500);
    settings.minimumSize = QSize(64, 64);
    settings.maximumSize = QSize(1100, 1100);
    settings.resizable = true;
    settings.closeButton = true;
    settings.minimizeButton = true;
    settings.maximizeButton = false;
    settings.placement = toolkit::Placement::CentreOnParentScreen;
    settings.visible = true;
    apply(settings);
}

void helpWnd::CreateControls() {
    EditField1_ = new toolkit::TextArea(content());
    EditField1_->setObjectName(QStringLiteral("EditField1"));
    // One pixel beyond the top-left corner, so that the frame sits just outside the window.
    toolkit::placeInWindow(*EditField1_, QRect(-1, -1, 551, 498));
    lockToEdges(*EditField1_);
    EditField1_->setAcceptRichText(true);
    EditField1_->setLineWrapMode(QTextEdit::WidgetWidth);
    EditField1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditField1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EditField1_->setFrameShape(QFrame::StyledPanel);
    QFont font = QApplication::font();
    font.setPointSize(12);
    EditField1_->setFont(font);
    QPalette palette = EditField1_->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    EditField1_->setPalette(palette);
    EditField1_->setHideSelection(true);
    EditField1_->setAlignment(Qt::AlignLeft);
    EditField1_->setReadOnly(false);
    EditField1_->setTabChangesFocus(true);
    EditField1_->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
    EditField1_->setPlainText(helpText());
    EditField1_->setAccessibleName(QStringLiteral("Help text"));
    // Not a tab stop, yet the text has the keyboard from the start, so that the keys that
    // scroll it work without a click first.
    EditField1_->setFocus();
}

// Named after its item and event, without the leading underscore C++ reserves before a
// capital.
void helpWnd::AddMenuHandlers() {
    windowMenuBar()->bind(QStringLiteral("ControlItem"), [this] { return ControlItem_Action(); });
}

bool helpWnd::ControlItem_Action() {
    routes_.showCalculator();
    return true;
}

}  // namespace nestry
