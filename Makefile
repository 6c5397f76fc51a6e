# Klikolov!: every everyday command. `make run` plays, `make test` checks everything.
.PHONY: all deps build run test analyse fuzz bench package clean

PRESET ?= default
BUILD_DIR := build

all: build

deps:
	@./scripts/install-deps.sh

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

run: build
	@./scripts/run.sh $(BUILD_DIR)/klikolov

# Everything: the tests on the normal build, the core and window tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer, then 30 s of fuzzing the game's event sequences.
test: build
	@ctest --preset $(PRESET)
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan
	@./scripts/fuzz.sh 30

# clang-tidy and clazy over game/, ui/, tests/ and bench/ of the normal build; any finding fails.
analyse: build
	@./scripts/analyse.sh $(BUILD_DIR)

fuzz: deps
	@./scripts/fuzz.sh 30

package: build
	@cd $(BUILD_DIR) && cpack -G DEB

bench: build
	@$(BUILD_DIR)/bench/game_bench
	@$(BUILD_DIR)/bench/figures/klikolov_figures

# Random play of the sanitizer build for SOAK_SECONDS (minutes; not part of `make test`). SEED=n repeats a run.
SOAK_SECONDS ?= 300
.PHONY: soak
soak: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan --target klikolov monkey_tests
	@build-asan/tests/monkey/monkey_tests --seconds=$(SOAK_SECONDS) $(if $(SEED),--seed=$(SEED))

clean:
	rm -rf build build-debug build-asan build-fuzz
