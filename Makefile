# Set-up, build and test on a fresh Debian machine (run as root).
PACKAGES := cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev libgl-dev libglu1-mesa-dev clang libclang-rt-14-dev libeigen3-dev libsuitesparse-dev
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN_BUILD := build-asan
CMAKE_FLAGS := -DQEN_WERROR=ON

.PHONY: deps configure build test check demo demo-build fuzz bench clean

deps:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DQEN_BENCH=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

check: test
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DQEN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# The two programs and the output checker alone: no test program is built.
DEMO_TARGETS := pfgen thickmod pfgen_check
demo-build: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS)

# The example with its binder, then a copy without the binder; each run must
# end with 0, leave none of the solver files and write output files that
# pass the checker.
SOLVER_FILES := qenLibPart.kmi qenLibPart.kmo qenLibPart.sum qenLibPart.jad \
  qenLibPart-binder.kmi qenLibPart-binder.kmo qenLibPart-binder.sum qenLibPart-binder.jad
demo: demo-build
	rm -rf $(BUILD)/demo $(BUILD)/demo-nobinder && mkdir -p $(BUILD)/demo $(BUILD)/demo-nobinder
	cp -r examples/pfgen/. $(BUILD)/demo/
	cp -r examples/pfgen/. $(BUILD)/demo-nobinder/ && rm $(BUILD)/demo-nobinder/QEN_binder_pfg.nas
	for d in demo demo-nobinder; do \
	  (cd $(BUILD)/$$d && ../pfgen) || exit 1; \
	  (cd $(BUILD)/$$d && ../tests/pfgen_check QEN_profile_pfg.txt testlin.lin QEN_punch_pfg.nas \
	    $$(ls QEN_binder_pfg.nas 2>/dev/null)) || exit 1; \
	  for f in $(SOLVER_FILES); do \
	    if [ -e $(BUILD)/$$d/$$f ]; then echo "$$d: $$f left behind"; exit 1; fi; \
	  done; \
	done

# thickmod on a scratch copy of its example, as part of demo.
.PHONY: demo-thickmod
demo: demo-thickmod
demo-thickmod: demo-build
	rm -rf $(BUILD)/demo-thickmod && mkdir -p $(BUILD)/demo-thickmod && cp -r examples/thickmod/. $(BUILD)/demo-thickmod/
	cd $(BUILD)/demo-thickmod && ../thickmod && ls -l QEN_blank_est.lin QEN_blank_est_thickness.mod

# make fuzz [FUZZ_TARGET=fuzz_bcread] [FUZZ_SECONDS=600]
FUZZ_TARGET ?= fuzz_nastran
FUZZ_CORPUS_fuzz_nastran := tests/data/nastran/*.nas
FUZZ_FLAGS_fuzz_nastran := -max_len=4096
FUZZ_CORPUS_fuzz_bcread := tests/data/bcread/*
FUZZ_FLAGS_fuzz_bcread := -max_len=4096 -close_fd_mask=2
FUZZ_CORPUS_fuzz_kmi := tests/data/kmi/*.kmi
FUZZ_FLAGS_fuzz_kmi := -max_len=8192 -close_fd_mask=2
FUZZ_CORPUS_fuzz_kmo := tests/data/kmo/*.kmo
FUZZ_FLAGS_fuzz_kmo := -max_len=8192 -close_fd_mask=2
FUZZ_CORPUS_fuzz_dyna := tests/data/thickmod/*
FUZZ_FLAGS_fuzz_dyna := -max_len=8192
FUZZ_CORPUS_fuzz_config := tests/data/config/*
FUZZ_FLAGS_fuzz_config := -max_len=4096
FUZZ_CORPUS_fuzz_conversion := tests/data/conversion/*
FUZZ_FLAGS_fuzz_conversion := -max_len=32768 -close_fd_mask=1
FUZZ_CORPUS_fuzz_part_sets := tests/data/part_sets/*
FUZZ_FLAGS_fuzz_part_sets := -max_len=4096
FUZZ_CORPUS_fuzz_summary := tests/data/summary/*
FUZZ_FLAGS_fuzz_summary := -max_len=8192

fuzz: deps
	CXX=clang++ cmake -S . -B build-fuzz -DQEN_FUZZ=ON -DQEN_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGET)
	mkdir -p build-fuzz/corpus-$(FUZZ_TARGET) && cp $(FUZZ_CORPUS_$(FUZZ_TARGET)) build-fuzz/corpus-$(FUZZ_TARGET)/
	build-fuzz/tests/fuzz/$(FUZZ_TARGET) -max_total_time=$${FUZZ_SECONDS:-60} $(FUZZ_FLAGS_$(FUZZ_TARGET)) build-fuzz/corpus-$(FUZZ_TARGET)

bench: deps
	cmake -S . -B build-bench -DQEN_BENCH=ON -DQEN_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS)
	build-bench/bench/qen_bench
	build-bench/bench/qen_bench_solve
	build-bench/bench/qen_bench_pfgen

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz build-bench
