# Two entry points: `make run` and `make test` (see README); `make package` builds the
# Debian package.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench sanitize fuzz install package clean

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/tunewick

test: build
	@./scripts/run-tests.sh $(BUILD)

bench: deps
	@./scripts/bench.sh

sanitize: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@./scripts/run-tests.sh build-asan

fuzz: deps
	@./scripts/fuzz.sh $(FUZZ_SECONDS)

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

package: build
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-asan build-bench build-fuzz
