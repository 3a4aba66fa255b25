#pragma once

#include "Application.h"

namespace nestry {

// The application object: version data and the application's own menu bar.
class Nestry : public toolkit::Application {
  public:
    Nestry(int& argc, char** argv);
};

}  // namespace nestry
