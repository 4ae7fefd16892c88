# Set-up and everyday commands. Each one first installs whatever Debian
# packages are missing (scripts/install-deps), so a fresh machine needs
# nothing else.
JOBS ?= $(shell nproc)

.PHONY: deps release run test test-windows bench check sanitize fuzz package clean

deps:
	@scripts/install-deps

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: release
	build/release/app/gbaview

test: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug -j $(JOBS)

# The core and its tests built for Windows with mingw-w64 and run under
# wine (scripts/wine-run); the window needs Qt for Windows and is not built.
test-windows: deps
	cmake --preset windows-core
	cmake --build --preset windows-core -j $(JOBS)
	ctest --preset windows-core -j $(JOBS)

# The window's benchmarks run on Qt's offscreen platform, and again on a
# private Xvfb that x11_bench starts and stops itself.
bench: release
	build/release/bench/core_bench
	build/release/bench/window_bench
	build/release/bench/x11_bench

# The whole test suite again under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer: any report fails it.
sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS, where clang's libFuzzer runtime is there.
FUZZ_SECONDS ?= 30
fuzz: deps
	@if ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then \
	  cmake --preset fuzz && cmake --build --preset fuzz -j $(JOBS) && \
	  scripts/fuzz-smoke "$(CURDIR)/build/fuzz" $(FUZZ_SECONDS); \
	else \
	  echo "fuzz: clang's libFuzzer runtime is not installed; the corpus still runs with make test"; \
	fi

check: test sanitize fuzz

# The Debian package build/package/gbaview_<version>_<arch>.deb, from an
# optimised build with Debian's hardening flags, all of them.
package: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
package: deps
	cmake --preset package \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build --preset package -j $(JOBS) --target package

clean:
	rm -rf build
