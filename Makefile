# make run: set up, build and start hintro; make test: set up, build and run every test.
BUILD  ?= build
JOBS   ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build run test test-sanitize bench bench-check package package-check install uninstall clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/hintro

# Each test sets its own environment (tests/CMakeLists.txt): offscreen, no session bus.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# make bench: start-up time, peak memory and idle cost against a plain Qt window, on its own Xvfb;
# prints the figures and each bar's verdict. make bench-check fails when a bar is not met.
bench: build
	cmake --build $(BUILD) --target bench

bench-check: build
	cmake --build $(BUILD) --target bench-check

# make package: a .deb of the install tree, its dependencies read off the binary by dpkg-shlibdeps.
package: build
	cd $(BUILD) && cpack -G DEB

# make package-check: the .deb passes lintian with no error and no warning, and its manual page renders.
package-check: package
	packaging/check-package.sh $(BUILD)

# make install: what cmake --install installs, under PREFIX inside DESTDIR (for staged installs).
PREFIX ?= /usr/local

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# make uninstall: removes from PREFIX inside DESTDIR each file that make install puts there.
uninstall: build
	packaging/uninstall.sh $(BUILD) "$(DESTDIR)$(PREFIX)"

# make test-sanitize: every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer;
# a report of either, or a leak at exit, fails the test it shows in.
SANITIZE_BUILD ?= build-asan
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) \
	    "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
