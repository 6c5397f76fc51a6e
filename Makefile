# Klikolov!: every everyday command. `make run` plays, `make test` checks everything.
.PHONY: all deps build run test bench package clean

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

test: build
	@ctest --preset $(PRESET)


package: build
	@cd $(BUILD_DIR) && cpack -G DEB

bench: build
	@$(BUILD_DIR)/bench/game_bench

clean:
	rm -rf build build-debug build-asan
