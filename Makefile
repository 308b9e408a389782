# make run: set up, build and start hintro; make test: set up, build and run every test. Each
# target installs the Debian packages it uses first (scripts/install-deps); make deps all of them.
BUILD  ?= build
JOBS   ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
DEPS = scripts/install-deps
CONFIGURE = cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

.PHONY: all deps build run test test-sanitize fuzz bench bench-check profile package package-check package-install-check install uninstall clean

all: build

deps:
	@$(DEPS)

$(BUILD)/CMakeCache.txt:
	@$(DEPS) run build
	$(CONFIGURE)

build: $(BUILD)/CMakeCache.txt
	@$(DEPS) run build
	cmake --build $(BUILD) -j $(JOBS)

run: $(BUILD)/CMakeCache.txt
	@$(DEPS) run build
	cmake --build $(BUILD) -j $(JOBS) --target hintro
	$(BUILD)/hintro

# Each test sets its own environment (tests/CMakeLists.txt): offscreen, no session bus.
test:
	@$(DEPS) run build test
	$(CONFIGURE) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# make bench: start-up time, peak memory and idle cost against a plain Qt window, on its own Xvfb;
# prints the figures and each bar's verdict. make bench-check fails when a bar is not met.
# make profile: the start in instructions, under callgrind. The benchmark's part of the build is
# configured only by these targets: its X watcher needs the xcb headers.
bench bench-check profile:
	@$(DEPS) run build bench
	$(CONFIGURE) -DHINTRO_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target $@

# make package: the .deb, built as Debian builds its packages (Debian's flags with all hardening,
# reproducibly: time stamps from the last commit) in its own folder; its dependencies are read
# off the binary by dpkg-shlibdeps.
PACKAGE_BUILD ?= build-deb
PACKAGE_DEB = $(PACKAGE_BUILD)/hintro_$(shell dpkg-parsechangelog -l packaging/changelog -SVersion)_$(shell dpkg --print-architecture).deb

package:
	@$(DEPS) run build package
	packaging/build-package.sh . $(PACKAGE_BUILD) $(JOBS)

# make package-check: lintian finds nothing in the .deb, its fields, copyright file, manual page,
# hardening and catalogue entry are right, and a second build in another folder under umask 002
# gives the same bytes; then the fresh install in a minimal Debian 12 (root; about a minute).
package-check: package
	@$(DEPS) package-check
	packaging/check-package.sh . $(PACKAGE_DEB) $(JOBS)
	packaging/check-chroot.sh $(PACKAGE_DEB)

# make package-install-check: only the fresh install of the .deb in a minimal Debian 12.
package-install-check: package
	@$(DEPS) package-check
	packaging/check-chroot.sh $(PACKAGE_DEB)

# make install: what cmake --install installs, under PREFIX inside DESTDIR (for staged installs);
# the folders it makes are noted, for make uninstall.
PREFIX ?= /usr/local

install: build
	DESTDIR="$(DESTDIR)" packaging/install.sh $(BUILD) "$(PREFIX)"

# make uninstall: removes from PREFIX inside DESTDIR each file that make install puts there, and
# the folders make install made, where they are empty then.
uninstall: build
	packaging/uninstall.sh $(BUILD) "$(DESTDIR)$(PREFIX)"

# make test-sanitize: every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer;
# a report of either, or a leak at exit, fails the test it shows in.
SANITIZE_BUILD ?= build-asan
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined

test-sanitize:
	@$(DEPS) run build test
	cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) -DBUILD_TESTING=ON \
	    "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure -j $(JOBS)

# make fuzz: each fuzz target (fuzz/) under libFuzzer for FUZZ_SECONDS, side by side, built with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer in its own folder; fails on any finding.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
FUZZ_FLAGS := -fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=undefined

fuzz:
	@$(DEPS) run build fuzz
	cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) -DBUILD_TESTING=OFF -DHINTRO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-15 \
	    "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
	ASAN_OPTIONS=detect_leaks=0 cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz-targets
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD) $(FUZZ_BUILD)
