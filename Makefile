# One target per task; `make help` lists them.
JOBS ?= $(shell nproc)
T ?= settings
SECONDS_PER_TARGET ?= 60
# Leaks inside the system font libraries are not ours to free.
export LSAN_OPTIONS = suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

.PHONY: help run run-player test test-release deps format tsan fuzz fuzz-all fuzz-table bench goldens

help:            ## list the tasks
	@grep -E '^[a-z-]+:.*##' Makefile | sed 's/:.*## /\t/'

deps:            ## install missing Debian packages
	@scripts/install-deps.sh

run: deps        ## build lumenReader optimised (build-run/) and run it on the bundled samples
	JOBS=$(JOBS) scripts/run.sh

run-player: deps ## build TuneDeck optimised (build-run/) and run it on generated sample music
	JOBS=$(JOBS) scripts/run-player.sh

test:            ## build once with ASan+UBSan and run every test (the CI command)
	JOBS=$(JOBS) scripts/test.sh

test-release: deps ## build optimised (build-release/) and run every test there
	cmake --preset release >/dev/null && cmake --build build-release -j $(JOBS)
	ctest --test-dir build-release --output-on-failure -j $(JOBS) --timeout 120

format:          ## rewrite sources with clang-format
	git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i

tsan: deps       ## build with ThreadSanitizer and run the threaded suites
	cmake --preset tsan >/dev/null && cmake --build build-tsan -j $(JOBS)
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -L threads

# Fuzz runs stop at the first sanitizer report of any kind (undefined behaviour included), and
# keep the input that caused it; a target's dictionary fuzz/<target>.dict and its libFuzzer
# options fuzz/<target>.options (one a line, "#" lines skipped) are used when present.
FUZZ_ENV = ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:allocator_may_return_null=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fuzz_dict = $(if $(wildcard fuzz/$(1).dict),-dict=fuzz/$(1).dict)
fuzz_options = $(if $(wildcard fuzz/$(1).options),$(shell grep -v '^\#' fuzz/$(1).options))
FUZZ_JOBS ?= 3

fuzz: deps       ## fuzz one target for a while: make fuzz T=settings SECONDS_PER_TARGET=600
	cmake --preset fuzz >/dev/null && cmake --build build-fuzz -j $(JOBS) --target $(T)
	mkdir -p build-fuzz/corpus/$(T)
	$(FUZZ_ENV) build-fuzz/fuzz/$(T) $(call fuzz_dict,$(T)) $(call fuzz_options,$(T)) \
	  -max_total_time=$(SECONDS_PER_TARGET) build-fuzz/corpus/$(T) fuzz/corpus/$(T)

fuzz-all: deps   ## fuzz every target for SECONDS_PER_TARGET seconds each
	cmake --preset fuzz >/dev/null && cmake --build build-fuzz -j $(JOBS)
	for f in build-fuzz/fuzz/*; do [ -f $$f ] && [ -x $$f ] || continue; t=$$(basename $$f); \
	  mkdir -p build-fuzz/corpus/$$t; d=; [ -f fuzz/$$t.dict ] && d=-dict=fuzz/$$t.dict; \
	  o=; [ -f fuzz/$$t.options ] && o=$$(grep -v '^#' fuzz/$$t.options); \
	  $(FUZZ_ENV) $$f $$d $$o -max_total_time=$(SECONDS_PER_TARGET) build-fuzz/corpus/$$t fuzz/corpus/$$t || exit 1; done

fuzz-table: deps ## every fuzz target SECONDS_PER_TARGET seconds, FUZZ_JOBS at a time, as a table of runs/s
	scripts/fuzz-table.sh -s $(SECONDS_PER_TARGET) -j $(FUZZ_JOBS) -b $(JOBS)

bench: deps      ## build optimised and run the benchmarks
	cmake --preset release >/dev/null && cmake --build build-release -j $(JOBS)
	status=0; for b in build-release/bench/*_bench; do $$b || { echo "bench: $$b failed" >&2; status=1; }; done; exit $$status

goldens:         ## rewrite golden files after a reviewed change (LUMEN_UPDATE_GOLDENS=1)
	cmake --preset asan >/dev/null && cmake --build build -j $(JOBS)
	LUMEN_UPDATE_GOLDENS=1 ctest --test-dir build -j $(JOBS) -L golden
