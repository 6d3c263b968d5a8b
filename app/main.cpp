/*
 * Hands the command line to Run, whose result becomes the exit code.
 */
#include "app/calvent_app.h"

int main(int argc, char** argv) {
    return kelvaro::CCalventApp().Run(argc, argv);
}
