#pragma once

// Dialog templates as data: every control with its id, kind, text and
// rectangle in dialog units. controls/dialog_builder.h turns one into widgets.

#include <span>
#include <string_view>

namespace kelvaro {

namespace DialogId {
inline constexpr int About = 100;
inline constexpr int Main = 102;
inline constexpr int Preview = 130;
inline constexpr int FileSaving = 132;
inline constexpr int ViewLog = 134;
inline constexpr int Analysis = 1010;
}  // namespace DialogId

// Controls that the program never addresses carry no id.
inline constexpr int NoControlId = -1;

enum class ControlKind {
    PushButton,
    DefaultPushButton,
    RadioButton,  // automatic: checking one clears its siblings
    CheckBox,     // automatic
    Static,       // text label; wraps at word boundaries like a Windows static
    GroupBox,
    Frame,     // a plain etched rectangle without text
    ListView,  // report view: columns, rows, full-row selection
    TextProgress,
    LinkButton,
    TransparentStatic,
    TransparentStatic2,
};

// Style bits of a control, combined with |.
namespace ControlStyle {
inline constexpr unsigned None = 0;
inline constexpr unsigned Hidden = 1u << 0;
inline constexpr unsigned Disabled = 1u << 1;
inline constexpr unsigned AlignRight = 1u << 2;
inline constexpr unsigned StaticEdge = 1u << 3;   // thin sunken border
inline constexpr unsigned MultiSelect = 1u << 4;  // list views: several rows selectable
}  // namespace ControlStyle

struct DluRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ControlTemplate {
    constexpr ControlTemplate() = default;
    constexpr ControlTemplate(int id_, ControlKind kind_, std::string_view text_, DluRect rect_,
                              unsigned style_ = ControlStyle::None, std::string_view label_ = {})
        : id(id_), kind(kind_), text(text_), rect(rect_), style(style_), label(label_) {}

    int id = NoControlId;
    ControlKind kind = ControlKind::Static;
    std::string_view text;
    DluRect rect;
    unsigned style = ControlStyle::None;
    // For a control that shows no fixed text of its own (a bare check box, a
    // list, a value that changes): the text of the label beside it, which
    // names it to screen readers; a value keeps its own text as its name, and
    // the label labels it and describes it.
    std::string_view label;
};

// The frame and buttons of a dialog's window, combined with |.
namespace WindowStyle {
inline constexpr unsigned Caption = 1u << 0;
inline constexpr unsigned SystemMenu = 1u << 1;  // with its close box
inline constexpr unsigned MinimizeBox = 1u << 2;
}  // namespace WindowStyle

struct DialogTemplate {
    int id = 0;
    std::string_view caption;
    int width = 0;  // client size in dialog units
    int height = 0;
    std::span<const ControlTemplate> controls;
    unsigned windowStyle = WindowStyle::Caption | WindowStyle::SystemMenu;
};

// The template of the given dialog id, or nullptr for an unknown id.
const DialogTemplate* FindDialogTemplate(int dialogId);
// Every template of the program, in id order.
std::span<const DialogTemplate> AllDialogTemplates();

}  // namespace kelvaro
