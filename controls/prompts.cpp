/*
 * Holds one process-wide pointer to the installed prompts and falls back to a Qt implementation
 * while it is null.
 */
#include "controls/prompts.h"

#include "controls/qt_prompts.h"

namespace kelvaro {
namespace {

// Returned by reference so that InstallPrompts can assign through it.
Prompts*& InstalledPrompts() {
    static Prompts* installed = nullptr;
    return installed;
}

}  // namespace

Prompts& CurrentPrompts() {
    static QtPrompts qtPrompts;
    Prompts* installed = InstalledPrompts();
    return installed ? *installed : qtPrompts;
}

void InstallPrompts(Prompts* prompts) {
    InstalledPrompts() = prompts;
}

}  // namespace kelvaro
