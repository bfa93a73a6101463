# Nimbolux 3 — the two commands users need: `make run` and `make test`.
BUILD      ?= build
GENERATOR  ?= Ninja
JOBS       ?= $(shell nproc)
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Debian packages the build, the tests and the data builders need (npm fetches one of
# the catalogue sources; an npm client from elsewhere will do). Everything is installed
# here, before the build starts.
PACKAGES := cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev libgmock-dev \
            libbenchmark-dev libjpeg62-turbo-dev libpng-dev liberfa-dev libnova-dev \
            fonts-liberation2 fonts-dejavu-core xvfb xauth openbox xdotool libxcb1-dev poppler-utils npm \
            libavformat-dev libavcodec-dev libswscale-dev libavutil-dev qt6-multimedia-dev \
            espeak-ng
# xz unpacks the Tycho-2 catalogue's tarball.
PACKAGES += xz-utils
# libfaketime starts each program the tests run on one night, whatever the hour of the run.
PACKAGES += libfaketime
# clang, the fuzzers' compiler: the tests check that it accepts what the fuzzers build.
TEST_PACKAGES := clang
FUZZ_PACKAGES := clang libclang-rt-14-dev

.PHONY: all setup sources check-display configure build data run clang-check test bench asan fuzz install clean

all: build

setup:
	@missing=""; for p in $(PACKAGES) $(EXTRA_PACKAGES); do \
	  [ $$p = npm ] && command -v npm >/dev/null 2>&1 && continue; \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing the Debian packages the build needs:$$missing"; \
	  echo "Updating the package lists (apt-get update)..."; \
	  $(SUDO) apt-get update -qq && \
	  echo "Downloading and installing the packages and what they need (several minutes on a new machine;" && \
	  echo "apt-get names each download with its size, then counts up as it installs)..." && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o Dpkg::Progress=true \
	    --no-install-recommends $$missing; \
	fi

# The public catalogues the data is built from, fetched once into the user's cache
# folder, each named with its size as it downloads (the build would otherwise fetch
# them unseen among its other steps).
sources: setup
	@sh tools/fetch/fetch_sources.sh all

# The program opens windows: without a display it could only abort.
check-display:
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}$${QT_QPA_PLATFORM:-}" ]; then \
	  echo "make run: no display found (DISPLAY and WAYLAND_DISPLAY are not set)." >&2; \
	  echo "Nimbolux 3 opens windows: run 'make run' in a graphical session (a desktop, or ssh -X)." >&2; \
	  echo "'make build' builds the program and its data without starting it." >&2; \
	  exit 1; \
	fi

# The build treats compiler warnings as errors (NX_WERROR), a build folder made before too.
$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNX_WERROR=ON

configure: setup $(BUILD)/build.ninja
	@grep -q '^NX_WERROR:BOOL=ON$$' $(BUILD)/CMakeCache.txt || cmake -DNX_WERROR=ON $(BUILD)

build: configure sources
	cmake --build $(BUILD) -j $(JOBS)

data: build
	cmake --build $(BUILD) --target nx_data

run: check-display build data
	./$(BUILD)/nimbolux

# clang, which builds the fuzzers (make fuzz), accepts every source they build: some that g++
# accepts it refuses. Each source is checked once, and again only when it or what it
# includes changes (tests/clang_check.sh).
clang-check: build
	@$(MAKE) --no-print-directory setup EXTRA_PACKAGES="$(TEST_PACKAGES)"
	sh tests/clang_check.sh $(BUILD) $(JOBS)

# The tests must leave nothing behind: tests/leftovers.sh checks /tmp, /dev/shm and the
# user's folders.
test: build data clang-check
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen $(CURDIR)/tests/leftovers.sh $(CURDIR)/tests/run_tests.sh $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

asan: setup
	cmake -S . -B build-asan -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DNX_ASAN=ON -DNX_BENCH=OFF
	ASAN_OPTIONS=detect_leaks=0 cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 $(CURDIR)/tests/leftovers.sh $(CURDIR)/tests/run_tests.sh $(JOBS)

FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= $(shell echo $$(( ($(JOBS) + 1) / 2 )))
# Every fuzzer runs for FUZZ_SECONDS on its seeds (the committed ones in tests/fuzz/seeds
# and those written by the build) and its corpus, FUZZ_JOBS of them side by side; the
# failures are listed at the end. The frame fuzzer draws with the data tree of $(BUILD)
# when there is one.
fuzz:
	@$(MAKE) --no-print-directory setup EXTRA_PACKAGES="$(FUZZ_PACKAGES)"
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNX_FUZZ=ON -DNX_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target nx_fuzzers
	@[ -d $(BUILD)/CATALOGS ] && export NX_FUZZ_DATA="$(CURDIR)/$(BUILD)"; \
	export FUZZ_SECONDS=$(FUZZ_SECONDS); \
	ls build-fuzz/fuzz/fuzz_* | xargs -P $(FUZZ_JOBS) -n 1 tests/fuzz/run_fuzzer.sh | tee build-fuzz/summary.txt; \
	failed=$$(grep FAILED build-fuzz/summary.txt | sed 's/^== \([^:]*\):.*/\1/' | tr '\n' ' '); \
	if [ -n "$$failed" ]; then echo "Fuzzers that failed: $$failed"; exit 1; fi; \
	echo "Every fuzzer ran clean."

PREFIX ?= /usr/local
install: build data
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) build-asan build-fuzz
