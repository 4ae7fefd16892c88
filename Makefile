# Set-up and everyday commands. Each one first installs whatever Debian
# packages are missing (scripts/install-deps), so a fresh machine needs
# nothing else.
JOBS ?= $(shell nproc)

.PHONY: deps release run test bench check sanitize fuzz clean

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

bench: release
	build/release/bench/core_bench
	build/release/bench/window_bench

clean:
	rm -rf build
