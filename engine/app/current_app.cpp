/*
 * A function-local static, so concurrent first calls still construct one App.
 */
#include "app/current_app.hpp"

#include "app/app.hpp"

namespace pf::app {

App& currentApp() {
  static App app{App::Options{}};
  return app;
}

} // namespace pf::app
