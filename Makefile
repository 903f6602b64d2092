# Thin wrapper over CMake and Ninja.
BUILD      ?= build
SANBUILD   ?= build-san
BENCHBUILD ?= build-bench
CMAKE_GEN  := -G Ninja

.PHONY: all build run test test-plain test-san bench bench-whole deps clean

all: build

deps:
	@sh .ci/deps

$(BUILD)/build.ninja:
	@sh .ci/deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/build.ninja
	cmake --build $(BUILD)

run: build
	./$(BUILD)/qk $(ARGS)

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j4

$(SANBUILD)/build.ninja:
	@sh .ci/deps
	cmake -S . -B $(SANBUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DQK_SANITIZE=ON

test-san: $(SANBUILD)/build.ninja
	cmake --build $(SANBUILD)
	cd $(SANBUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j4

test: test-plain test-san

$(BENCHBUILD)/build.ninja:
	@sh .ci/deps
	cmake -S . -B $(BENCHBUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DQK_BENCH=ON

bench: $(BENCHBUILD)/build.ninja
	cmake --build $(BENCHBUILD)
	./$(BENCHBUILD)/qk_bench

clean:
	rm -rf $(BUILD) $(SANBUILD) $(BENCHBUILD)

# Whole programs against python3 and bc -l, in one interleaved run (bench/README.md).
bench-whole: build
	python3 bench/whole/compare.py --qk $(BUILD)/qk
