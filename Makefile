# Thin wrapper over CMake and Ninja.
BUILD      ?= build
SANBUILD   ?= build-san
BENCHBUILD ?= build-bench
FUZZBUILD  ?= build-fuzz
CMAKE_GEN  := -G Ninja

PREFIX     ?= /usr/local

.PHONY: all build run test test-plain test-san test-fuzz bench bench-whole deps clean install docs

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

# A few seconds of each fuzzing harness (fuzz/README.md) on the sanitizer build.
test-fuzz: test-san
	sh fuzz/run_brief.sh $(SANBUILD)/qk $(FUZZBUILD)

test: test-plain test-san test-fuzz

$(BENCHBUILD)/build.ninja:
	@sh .ci/deps
	cmake -S . -B $(BENCHBUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DQK_BENCH=ON

bench: $(BENCHBUILD)/build.ninja
	cmake --build $(BENCHBUILD)
	./$(BENCHBUILD)/qk_bench

# Binary, help file and manual page under PREFIX (bin, share/qk, share/man/man1).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# Refreshes the committed manual page from docs/help.txt.
docs: build
	cp $(BUILD)/qk.1 docs/qk.1

clean:
	rm -rf $(BUILD) $(SANBUILD) $(BENCHBUILD) $(FUZZBUILD)

# Whole programs against python3 and bc -l, in one interleaved run (bench/README.md).
# The system's python3 runs the comparison (and is the peer it times); a
# version manager's python3 first on PATH is a script that starts another.
SYSTEM_PYTHON := $(shell test -x /usr/bin/python3 && echo /usr/bin/python3 || echo python3)

bench-whole: build
	$(SYSTEM_PYTHON) bench/whole/compare.py --qk $(BUILD)/qk
