#pragma once

// The style of the dialogs' check boxes and radio buttons: the desktop style
// with the box or circle shrunk, where needed, to fit the control's
// rectangle. Templates give a bare check box a rectangle no larger than a
// line of text, which the desktop's indicator may overrun at the bottom.

#include <QProxyStyle>

namespace kelvaro {

class FittingIndicatorStyle final : public QProxyStyle {
  public:
    // The one instance for all controls; needs a QApplication.
    static FittingIndicatorStyle& Instance();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

  private:
    FittingIndicatorStyle() = default;
};

}  // namespace kelvaro
