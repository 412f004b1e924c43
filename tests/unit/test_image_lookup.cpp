// A shipped image that cannot be found is reported in one sentence that names the file and
// every folder it was looked for in, first to last.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/application.h"

namespace {

TEST(LoadImage, MissingFileNamesItAndTheFoldersSearched) {
  const char* old = std::getenv("RINKADO_ASSETS");
  const std::string saved = old ? old : "";
  setenv("RINKADO_ASSETS", "/nonexistent/rinkado-probe", 1);

  app::Application application;  // no window: images load before one opens
  std::string error;
  EXPECT_EQ(application.LoadImage("missing-probe.png", &error), nullptr);

  const std::string head =
      "The image missing-probe.png was not found in /nonexistent/rinkado-probe, ";
  const std::string tail = " or ./assets: reinstall the game's assets.";
  EXPECT_EQ(error.substr(0, head.size()), head) << error;
  ASSERT_GE(error.size(), tail.size());
  EXPECT_EQ(error.substr(error.size() - tail.size()), tail) << error;

  if (old)
    setenv("RINKADO_ASSETS", saved.c_str(), 1);
  else
    unsetenv("RINKADO_ASSETS");
}

}  // namespace
