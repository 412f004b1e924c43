# Entry points for people and CI: `make run` plays the game, `make test` runs every test.
# Each target installs missing system packages first, then configures and builds in build/.

BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test test-main test-sanitize soak-long bench clean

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
TEST_STAGES := test-main test-sanitize

test: $(TEST_STAGES)

# Unit, drawing, soak and end-to-end tests of the normal build.
test-main: build
	cd $(BUILD_DIR) && ctest --output-on-failure

# The headless tests and the short soak once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build directory of their own.
ASAN_DIR ?= build-asan
test-sanitize: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRINKADO_SANITIZE=ON -DRINKADO_BUILD_BENCH=OFF
	cmake --build $(ASAN_DIR) -j$(JOBS) --target unit_tests soak
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -L 'unit|soak'

# The long soak: two million random events under the sanitizers (a few minutes).
soak-long: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRINKADO_SANITIZE=ON -DRINKADO_BUILD_BENCH=OFF
	cmake --build $(ASAN_DIR) -j$(JOBS) --target soak
	./$(ASAN_DIR)/soak --events 2000000

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
