# One target per task; `make help` lists them.
JOBS ?= $(shell nproc)
T ?= settings
SECONDS_PER_TARGET ?= 60
# Leaks inside the system font libraries are not ours to free.
export LSAN_OPTIONS = suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

.PHONY: help run test deps format tsan fuzz fuzz-all bench goldens

help:            ## list the tasks
	@grep -E '^[a-z-]+:.*##' Makefile | sed 's/:.*## /\t/'

deps:            ## install missing Debian packages
	@scripts/install-deps.sh

run: deps        ## build lumenReader optimised (build-run/) and run it on the bundled samples
	JOBS=$(JOBS) scripts/run.sh

test:            ## build once with ASan+UBSan and run every test (the CI command)
	JOBS=$(JOBS) scripts/test.sh

format:          ## rewrite sources with clang-format
	git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i

tsan: deps       ## build with ThreadSanitizer and run the threaded suites
	cmake --preset tsan >/dev/null && cmake --build build-tsan -j $(JOBS)
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -L threads

fuzz: deps       ## fuzz one target for a while: make fuzz T=settings SECONDS_PER_TARGET=600
	cmake --preset fuzz >/dev/null && cmake --build build-fuzz -j $(JOBS) --target $(T)
	mkdir -p build-fuzz/corpus/$(T)
	build-fuzz/fuzz/$(T) -max_total_time=$(SECONDS_PER_TARGET) build-fuzz/corpus/$(T) fuzz/corpus/$(T)

fuzz-all: deps   ## fuzz every target for SECONDS_PER_TARGET seconds each
	cmake --preset fuzz >/dev/null && cmake --build build-fuzz -j $(JOBS)
	for f in build-fuzz/fuzz/*; do t=$$(basename $$f); mkdir -p build-fuzz/corpus/$$t; \
	  $$f -max_total_time=$(SECONDS_PER_TARGET) build-fuzz/corpus/$$t fuzz/corpus/$$t || exit 1; done

bench: deps      ## build optimised and run the benchmarks
	cmake --preset release >/dev/null && cmake --build build-release -j $(JOBS)
	for b in build-release/bench/*_bench; do $$b; done

goldens:         ## rewrite golden files after a reviewed change (LUMEN_UPDATE_GOLDENS=1)
	cmake --preset asan >/dev/null && cmake --build build -j $(JOBS)
	LUMEN_UPDATE_GOLDENS=1 ctest --test-dir build -j $(JOBS) -L golden
