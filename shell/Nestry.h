#pragma once

#include <QPixmap>

#include "Application.h"

namespace nestry {

// The application object: version data, the application's own menu bar, and the two
// pictures once loaded, shared by every window for the rest of the run.
class Nestry : public toolkit::Application {
  public:
    Nestry(int& argc, char** argv);

    static Nestry* instance();

    struct Pictures {
        QPixmap Title550;
        QPixmap ChiSquare250;
    };
    Pictures& pictures() { return pictures_; }

  private:
    Pictures pictures_;
};

}  // namespace nestry
