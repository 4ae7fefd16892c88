# Set-up and everyday commands. Each one first installs whatever Debian
# packages it needs and are missing (scripts/install-deps with the sets it
# uses), so a fresh machine needs nothing else, and running the viewer
# brings in no tool of the checks.
JOBS ?= $(shell nproc)
DEPS = scripts/install-deps

.PHONY: release run test test-surroundings walk walk-windows test-windows test-windows-gui bench check sanitize fuzz package package-windows clean

# Configures and builds one preset: $(1) the preset, $(2) the targets to
# build (all when none), $(3) more options for the configuring.
define configure-and-build
	cmake --preset $(1) $(3)
	cmake --build --preset $(1) -j $(JOBS) $(if $(2),--target $(2))
endef

# The same, then its tests.
define build-and-test
	$(call configure-and-build,$(1))
	ctest --preset $(1) -j $(JOBS)
endef

release:
	@$(DEPS) build
	$(call configure-and-build,release)

run: release
	build/release/app/gbaview

test:
	@$(DEPS) build test
	$(call build-and-test,debug)

# The same tests again from surroundings like those of a terminal on a
# desktop, an X11 one and then a Wayland one: a live display, session bus,
# Wayland socket, runtime folder and home of a user's, Qt's settings of a
# desktop, and no locale. These are decoys that tests/surroundings watches:
# it fails where any test reached one of them or changed it.
test-surroundings:
	@$(DEPS) build test
	$(call configure-and-build,debug)
	build/debug/tests/surroundings/surroundings_check x11 ctest --preset debug -j $(JOBS)
	build/debug/tests/surroundings/surroundings_check wayland ctest --preset debug -j $(JOBS)

# The window driven through random walks of what a user does, compared with
# the model of tests/support after every step, each walk for WALK_SECONDS,
# side by side: on Qt's offscreen platform; the built program on X11 with no
# window manager and under openbox and on Wayland under sway, at scale 1 and
# 1.5; and, where Qt for Windows is built already (scripts/build-qt-windows
# --cached), the window on Windows under wine at 100 % and 150 %. From
# WALK_SEED on, a new seed each run unless given. A failure prints its seed
# and the shortest run of steps that still fails on a fresh window.
WALK_SECONDS ?= 600
WALK_SEED ?=
WALK_LEAVE_OUT ?=
walk:
	@$(DEPS) build test
	$(call configure-and-build,debug,,-DGBAVIEW_WALK_SECONDS=$(WALK_SECONDS))
	WALK_SEED=$(WALK_SEED) ctest --preset walk -j $(JOBS) $(WALK_LEAVE_OUT)
	@if scripts/build-qt-windows --cached >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory walk-windows; \
	else \
	  echo "== make walk: the walk on Windows not run: Qt for Windows is not built yet (make test-windows-gui builds it)"; \
	fi

# The window's walk on Windows under wine alone, at 100 % and 150 %.
walk-windows:
	@$(DEPS) build windows test
	$(call configure-and-build,windows-gui,,-DGBAVIEW_WINDOWS_QT="$$(scripts/build-qt-windows)" -DGBAVIEW_WALK_SECONDS=$(WALK_SECONDS))
	WALK_SEED=$(WALK_SEED) scripts/with-xvfb ctest --preset windows-walk -j $(JOBS) $(WALK_LEAVE_OUT)

# The core and its tests built for Windows with mingw-w64 and run under
# wine (scripts/wine-run); the window needs Qt for Windows and is not built.
test-windows:
	@$(DEPS) build windows
	$(call build-and-test,windows-core)

# The whole program and its window tests built for Windows against Qt for
# Windows (made once per machine by scripts/build-qt-windows, then taken
# from its cache), run under wine on a private Xvfb: the window on the
# system's own platform, with its file dialog, input and screen.
test-windows-gui:
	@$(DEPS) build windows test
	$(call configure-and-build,windows-gui,,-DGBAVIEW_WINDOWS_QT="$$(scripts/build-qt-windows)")
	scripts/with-xvfb ctest --preset windows-gui -j $(JOBS)

# The window's benchmarks run on Qt's offscreen platform, and again on a
# private Xvfb that x11_bench starts and stops itself, each against a bare
# Qt window with the same controls; built at -O2, as distributions build.
bench:
	@$(DEPS) build bench
	$(call configure-and-build,bench)
	build/bench/bench/core_bench
	build/bench/bench/window_bench
	build/bench/bench/x11_bench

# The whole test suite again under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer (GCC's own runtimes): any report fails it.
sanitize:
	@$(DEPS) build test
	$(call build-and-test,sanitize)

# Each fuzz target for FUZZ_SECONDS, with clang's libFuzzer.
FUZZ_SECONDS ?= 30
fuzz:
	@$(DEPS) build fuzz
	$(call configure-and-build,fuzz)
	scripts/fuzz-smoke "$(CURDIR)/build/fuzz" $(FUZZ_SECONDS)

# The Debian package build/package/gbaview_<version>_<arch>.deb, from an
# optimised build with Debian's hardening flags, all of them; then the
# checks of that very package (tests/package).
package: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
package:
	@$(DEPS) build package
	$(call configure-and-build,package,package,\
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)")
	ctest --preset package -j $(JOBS)

# The zip for Windows, build/windows-package/gbaview-<version>-windows-x64.zip:
# the program cross-built against Qt for Windows (scripts/build-qt-windows,
# made once and cached), with the DLLs it needs; then the checks of that very
# zip (tests/windows-zip), the program from it under wine among them.
package-windows:
	@$(DEPS) build windows-qt windows windows-package
	$(call configure-and-build,windows-package,package,-DGBAVIEW_WINDOWS_QT="$$(scripts/build-qt-windows)")
	$(call build-and-test,windows-package-checks)

# Everything CI runs (.ci/run), one step after the other. Where no cache
# holds Qt for Windows, the first step that needs it makes it: 16 min on 2
# cores, which with the other steps stays inside CI's 90 min. On one core it
# would not, and those steps say so and are left out. The walks come after
# the Windows tests, so that the walk on Windows finds Qt for Windows; each
# runs for CHECK_WALK_SECONDS there, two at a time on two cores. A walk
# that finds a fault not mended yet is labelled known-fault and left out
# there: now the two on Wayland where Qt is older than 6.8, for a crash
# inside Qt's own Wayland plugin (tests/wayland). On two cores the walks
# take some 9 minutes, 11 where the two on Wayland run too.
CHECKS = test test-surroundings test-windows test-windows-gui walk sanitize fuzz package package-windows
CHECK_WALK_SECONDS ?= 120
check:
	@set -e; for step in $(CHECKS); do \
	  if { [ $$step = test-windows-gui ] || [ $$step = package-windows ]; } && \
	     [ "$$(nproc)" -lt 2 ] && ! scripts/build-qt-windows --cached >/dev/null 2>&1; then \
	    echo "== make $$step: not run: Qt for Windows is not built yet, and making it on one core would take CI past its time"; \
	    continue; \
	  fi; \
	  echo "== make $$step"; $(MAKE) --no-print-directory $$step WALK_SECONDS=$(CHECK_WALK_SECONDS) \
	    WALK_LEAVE_OUT="-LE known-fault"; \
	done

clean:
	rm -rf build
