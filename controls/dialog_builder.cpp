/*
 * Turns a dialog template into child widgets in one pass over its controls. CreateControl makes a
 * parentless widget of the right class, then BuildDialogControls adopts it, places it, applies its
 * state and gives it its accessible text. Fixed label texts are remembered along the way, so a
 * value label can be tied to its caption only if the caption comes earlier in the template.
 */
#include "controls/dialog_builder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <map>

#include "controls/fitting_indicator_style.h"
#include "controls/text_progress_ctrl.h"
#include "controls/transparent_static.h"
#include "controls/transparent_static2.h"
#include "controls/url_link_button.h"

namespace kelvaro {
namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Static texts sit at the top-left of their rectangle and wrap at word
// boundaries, as Windows statics do.
void SetUpLabel(QLabel& label, const ControlTemplate& control) {
    // With Qt's default automatic format, a text that looks like markup would be rendered as rich
    // text.
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignTop | ((control.style & ControlStyle::AlignRight) ? Qt::AlignRight
                                                                                  : Qt::AlignLeft));
    label.setText(Text(control.text));
}

QWidget* CreateListView(const ControlTemplate& control) {
    auto* list = new QTableWidget;
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode((control.style & ControlStyle::MultiSelect)
                               ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->horizontalHeader()->setHighlightSections(false);
    list->setWordWrap(false);
    return list;
}

// The widget is returned without a parent, so the caller must give it one to settle who deletes
// it.
QWidget* CreateControl(const ControlTemplate& control) {
    const QString text = Text(control.text);
    switch (control.kind) {
        case ControlKind::PushButton:
            return new QPushButton(text);
        case ControlKind::DefaultPushButton: {
            auto* button = new QPushButton(text);
            button->setDefault(true);
            return button;
        }
        case ControlKind::RadioButton: {
            auto* radio = new QRadioButton(text);
            // setStyle does not take ownership, so one style instance can serve all radio buttons
            // and check boxes.
            radio->setStyle(&FittingIndicatorStyle::Instance());
            return radio;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(text);
            box->setStyle(&FittingIndicatorStyle::Instance());
            return box;
        }
        case ControlKind::Static: {
            auto* label = new QLabel;
            SetUpLabel(*label, control);
            return label;
        }
        case ControlKind::GroupBox:
            return new QGroupBox(text);
        case ControlKind::Frame: {
            auto* frame = new QFrame;
            frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
            return frame;
        }
        case ControlKind::ListView:
            return CreateListView(control);
        case ControlKind::TextProgress: {
            auto* bar = new CTextProgressCtrl;
            bar->SetStaticEdge(control.style & ControlStyle::StaticEdge);
            return bar;
        }
        case ControlKind::LinkButton:
            return new CURLLinkButton(text);
        case ControlKind::TransparentStatic: {
            auto* label = new CTransparentStatic;
            SetUpLabel(*label, control);
            return label;
        }
        case ControlKind::TransparentStatic2: {
            auto* label = new CTransparentStatic2;
            SetUpLabel(*label, control);
            return label;
        }
    }
    // Reached only by a kind that no case handles; the plain widget keeps the result non-null, as
    // the caller dereferences it.
    return new QWidget;
}

// BuildDialogControls casts widgets of these kinds to QLabel, so a kind added here must be created
// as a QLabel in CreateControl.
bool IsLabel(ControlKind kind) {
    return kind == ControlKind::Static || kind == ControlKind::TransparentStatic ||
           kind == ControlKind::TransparentStatic2;
}

// A label that shows a value (a path, a count) beside its caption: its name
// must stay its own text, which changes, or a screen reader would speak the
// caption where the value is. The caption names it through the label
// relation instead, and the description says what the value is.
void NameValueLabel(QLabel& value, std::string_view caption,
                    const std::map<std::string_view, QLabel*>& captions) {
    value.setAccessibleDescription(SpokenName(caption));
    // The whole text is compared, padding and colon included, so the control's label must repeat
    // its caption exactly.
    const auto found = captions.find(caption);
    // A caption labels one control; a second value beside it ("1 / 3") is
    // described only.
    if (found != captions.end() && !found->second->buddy()) found->second->setBuddy(&value);
}

}  // namespace

QString SpokenName(std::string_view labelText) {
    // "Skip Perview      :   " first becomes "Skip Perview :", then loses the colon and the space
    // before it. The loop also removes repeated colons, and a text of colons alone ends up empty.
    QString name = Text(labelText).simplified();
    while (name.endsWith(QLatin1Char(':'))) name = name.chopped(1).trimmed();
    return name;
}

void BuildDialogControls(QWidget& dialog, const DialogTemplate& dialogTemplate) {
    // The font is read once here, so changing the dialog's font afterwards does not move the
    // controls.
    const DialogUnits units(dialog.font());
    // The keys are views into the template's texts, which must stay alive until this function
    // returns.
    std::map<std::string_view, QLabel*> captions;  // fixed texts, by text
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = CreateControl(control);
        // Comes before the geometry and visibility calls, because setParent moves the widget to
        // (0, 0) and hides it.
        widget->setParent(&dialog);
        if (control.id != NoControlId) widget->setObjectName(QString::number(control.id));
        widget->setGeometry(units.toPixels(control.rect));
        // Showing is explicit for controls without the Hidden style; otherwise those added to an
        // already visible dialog would stay invisible.
        widget->setHidden(control.style & ControlStyle::Hidden);
        widget->setEnabled(!(control.style & ControlStyle::Disabled));
        if (IsLabel(control.kind) && control.label.empty() && !control.text.empty()) {
            // emplace keeps the first label when two have the same text, so later values are
            // matched to that one.
            captions.emplace(control.text, static_cast<QLabel*>(widget));
        }
        if (!control.label.empty()) {
            if (IsLabel(control.kind)) {
                NameValueLabel(*static_cast<QLabel*>(widget), control.label, captions);
            } else {
                // Other controls take the label as their name directly, since they do not go
                // through the caption's buddy relation.
                widget->setAccessibleName(SpokenName(control.label));
            }
        }
        // Each later control goes beneath the earlier ones.
        widget->lower();
    }
}

}  // namespace kelvaro
