# Entry points for people and CI: `make run` plays the game, `make test` runs every test.
# Each target installs missing system packages first, then configures and builds in build/.

BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test test-main bench clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target rinkado
	./$(BUILD_DIR)/rinkado

bench: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target benchmarks
	./$(BUILD_DIR)/benchmarks

# `make test` runs every stage listed here, in order, and stops at the first failure.
TEST_STAGES := test-main
# --- Further test stages go here (a sanitizer build in its own directory, the soak run): define
# --- each as a target below and append it to TEST_STAGES.

test: $(TEST_STAGES)

# Unit, drawing and end-to-end tests of the normal build.
test-main: build
	cd $(BUILD_DIR) && ctest --output-on-failure

clean:
	rm -rf $(BUILD_DIR)
