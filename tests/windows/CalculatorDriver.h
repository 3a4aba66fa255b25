#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QHash>
#include <QMessageBox>
#include <QMimeData>
#include <QStringList>
#include <QTest>
#include <memory>

#include "ControlWnd.h"
#include "TestToolkit.h"
#include "Windows.h"

// Drives the calculator window as a user would, by real mouse and key events, and reads back
// what the user sees.
namespace nestry::testing {

inline const QStringList kAlwaysShown = {"ClearBtn",      "helpBtn",  "computeBtn",
                                         "titleCANVAS",   "CHIgroup", "MLRadioButton",
                                         "SBRadioButton", "NewBtn"};
inline const QStringList kFields = {"BCHIfld", "BDFfld", "BSBCHIfld", "NTWLSBfld", "BSfld",
                                    "NCHIfld", "NDFfld", "NSBCHIfld", "NTWLSNfld", "NSfld",
                                    "RCHIfld", "RDFfld", "RSBCHIfld", "RPfld"};
inline const QStringList kResultFields = {"RCHIfld", "RDFfld", "RSBCHIfld",
                                          "RPfld",   "BSfld",  "NSfld"};
inline const QStringList kMlRows = {"Blabel",   "BCHIlabel", "BCHIfld",   "BDFlabel",
                                    "BDFfld",   "Nlabel",    "NCHIlabel", "NCHIfld",
                                    "NDFlabel", "NDFfld",    "RR1",       "RR2"};
inline const QStringList kPrograms = {"SEMgroup", "ERadioButton", "MRadioButton", "LRadioButton"};
inline const QStringList kSbRows = {"BSBCHIlabel", "BSBCHIfld", "NSBCHIlabel", "NSBCHIfld"};
inline const QStringList kNtwlsRows = {"NTWLSBlabel", "NTWLSBfld", "NTWLSNlabel", "NTWLSNfld"};
inline const QStringList kMlResults = {"RCHIlabel", "RCHIfld", "RDFlabel",
                                       "RDFfld",    "RPlabel", "RPfld"};
inline const QStringList kScaleFactors = {"BSlabel", "BSfld", "NSlabel", "NSfld"};
inline const QStringList kSbResult = {"RSBCHIlabel", "RSBCHIfld"};
inline const QStringList kTests = {"MLRadioButton", "SBRadioButton"};
inline const QStringList kProgramButtons = {"ERadioButton", "MRadioButton", "LRadioButton"};

inline ControlWnd& w() {
    return windows::ControlWnd();
}
inline QWidget& control(const QString& name) {
    QWidget* widget = w().controlNamed(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return *widget;
}
inline toolkit::TextField& field(const QString& name) {
    return dynamic_cast<toolkit::TextField&>(control(name));
}
inline bool selected(const QString& radio) {
    return dynamic_cast<toolkit::RadioButton&>(control(radio)).value();
}

inline QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// The radio buttons selected, in the order of the window.
inline QStringList selection() {
    QStringList names;
    for (const QString& radio : kTests + kProgramButtons) {
        if (selected(radio))
            names << radio;
    }
    return names;
}

// The entry rows, rules and program set a selection shows.
inline QStringList rowsFor(const QStringList& selection) {
    if (selection == QStringList{"MLRadioButton"})
        return kMlRows;
    if (selection == QStringList{"SBRadioButton"})
        return kPrograms;
    if (selection == QStringList{"SBRadioButton", "LRadioButton"})
        return kPrograms + kMlRows + kSbRows + kNtwlsRows;
    if (selection.size() == 2)
        return kPrograms + kMlRows + kSbRows;
    return {};
}

inline void select(const QString& radio) {
    QTest::mouseClick(&control(radio), Qt::LeftButton, {}, QPoint(5, 10));
}

inline void press(toolkit::PushButton& button) {
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
}

// Types into the named fields as the user would, through their key filters.
inline void type(std::initializer_list<std::pair<const char*, const char*>> entries) {
    for (const auto& [name, text] : entries) {
        QTest::keyClicks(&field(name), text);
    }
}

// The controls in sight besides those that always are.
inline QStringList shown() {
    QStringList names;
    for (QWidget* widget : w().content()->findChildren<QWidget*>()) {
        if (widget->isVisible() && !kAlwaysShown.contains(widget->objectName())) {
            names << widget->objectName();
        }
    }
    return sorted(names);
}

inline QHash<QString, QString> texts(const QStringList& names = kFields) {
    QHash<QString, QString> all;
    for (const QString& name : names)
        all.insert(name, field(name).text());
    return all;
}

// The control that has, or gets back once a message box has closed, the window's focus.
inline QString focused() {
    QWidget* focus = w().focusWidget();
    return focus ? focus->objectName() : QString();
}

// The worked example of the scaled test, entered for the program chosen.
inline void enterExample(bool lisrel) {
    type({{"BCHIfld", "100"},
          {"BDFfld", "50"},
          {"BSBCHIfld", "80"},
          {"NCHIfld", "130"},
          {"NDFfld", "55"},
          {"NSBCHIfld", "100"}});
    if (lisrel) {
        type({{"NTWLSBfld", "105"}, {"NTWLSNfld", "138"}});
    }
}

// Drags the data over the window to the point of its content and drops it there (and deletes
// it), as Qt delivers the events: to the widget under the pointer that takes drops.
inline void dropAt(QMimeData* mime, const QPoint& inContent) {
    const std::unique_ptr<QMimeData> owned(mime);
    QWidget* content = w().content();
    QWidget* target = content->childAt(inContent);
    if (!target)
        target = content;
    while (target && !target->acceptDrops()) {
        target = target->parentWidget();
    }
    QVERIFY(target);
    const QPoint at = target->mapFromGlobal(content->mapToGlobal(inContent));
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    QCoreApplication::processEvents();  // a refusal's message box comes once the drop is over
}

// Keeps the text of each message box the program shows, closing it at once, and counts the
// beeps where a count is asked for.
inline void recordMessages(QStringList& messages, int* beeps = nullptr) {
    messages.clear();
    app().setMessageObserver([&messages](QMessageBox& box) {
        messages << box.text();
        box.accept();
    });
    if (beeps) {
        *beeps = 0;
        app().setBeepObserver([beeps] { ++*beeps; });
    }
}

}  // namespace nestry::testing
