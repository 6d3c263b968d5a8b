#include "controls/fitting_indicator_style.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

namespace kelvaro {

FittingIndicatorStyle& FittingIndicatorStyle::Instance() {
    // Owned by the application, so it goes before the widgets' style does.
    static FittingIndicatorStyle* instance = [] {
        auto* style = new FittingIndicatorStyle;
        style->setParent(qApp);
        return style;
    }();
    return *instance;
}

int FittingIndicatorStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                       const QWidget* widget) const {
    const int desktop = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            // Square, and no larger than the smaller side of the control.
            return widget ? std::max(1, std::min({desktop, widget->width(), widget->height()}))
                          : desktop;
        default:
            return desktop;
    }
}

}  // namespace kelvaro
