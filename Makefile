# The two commands: `make run` builds and plays the demo, `make test` builds and runs the tests.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
SHARED_FLIC ?= $(abspath ../shared/flic)

.PHONY: run test setup build asan-test clean

setup:
	./scripts/setup

$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./scripts/run-demo $(BUILD) $(SHARED_FLIC)

# The tests are built as CI builds them: a warning is an error.
test: setup $(BUILD)/build.ninja
	cmake -S . -B $(BUILD) -DZOETRIX_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/build.ninja: | setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOETRIX_SANITIZE=ON -DZOETRIX_BENCH=OFF

asan-test: setup $(ASAN_BUILD)/build.ninja
	cmake -S . -B $(ASAN_BUILD) -DZOETRIX_WERROR=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
