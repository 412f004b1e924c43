// Shader programs that do not build: a source that does not compile, in either stage, or stages
// that do not link, give one sentence naming the program, the stage and the driver's log.
#include <string>

#include "draw_support.h"
#include "render/shader.h"

using namespace draw_testing;

namespace {

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
out vec4 vColor;
void main() {
  vColor = vec4(aPosition, 1.0);
  gl_Position = vec4(aPosition, 1.0);
})";

constexpr const char* kFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; })";

// A statement without its semicolon.
constexpr const char* kVertexMissingSemicolon = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
void main() {
  gl_Position = vec4(aPosition, 1.0)
})";

// Two identifiers that exist nowhere: the driver's log has a line for each.
constexpr const char* kFragmentUnknownNames = R"(#version 330 core
out vec4 fragColor;
void main() {
  float shade = undeclaredShade;
  fragColor = undeclaredColour * shade;
})";

// Compiles alone, but takes the vertex stage's vec4 output as a vec3, so only linking fails.
constexpr const char* kFragmentMismatchedInput = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); })";

struct Case {
  const char* name;
  const char* vertex;
  const char* fragment;
  const char* expectedStart;  // empty: the program builds
  const char* expectedLogWord;
};

// clang-format off
const Case kCases[] = {
    {"BothStagesBuild", kVertex, kFragment, "", ""},
    {"VertexDoesNotCompile", kVertexMissingSemicolon, kFragment,
     "Could not compile the test vertex shader: ", "error"},
    {"FragmentDoesNotCompile", kVertex, kFragmentUnknownNames,
     "Could not compile the test fragment shader: ", "undeclaredColour"},
    {"StagesDoNotLink", kVertex, kFragmentMismatchedInput, "Could not link the test shaders: ",
     "vColor"},
};
// clang-format on

class ShaderErrorTest : public DrawTest {};

TEST_F(ShaderErrorTest, BuildFailuresGiveOneSentenceWithTheLog) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const unsigned int program = render::BuildProgram("test", c.vertex, c.fragment, &error);
    if (*c.expectedStart == '\0') {
      EXPECT_NE(program, 0u) << error;
      continue;
    }
    EXPECT_EQ(program, 0u);
    EXPECT_EQ(error.rfind(c.expectedStart, 0), 0u) << error;
    EXPECT_NE(error.find(c.expectedLogWord), std::string::npos) << "the driver's log: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    ASSERT_FALSE(error.empty());
    EXPECT_EQ(error.back(), '.') << error;
    // Callers that do not want the message may pass no string.
    EXPECT_EQ(render::BuildProgram("test", c.vertex, c.fragment, nullptr), 0u);
  }
}

}  // namespace
