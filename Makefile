# Two commands set everything up on a fresh Debian 12 or 13 machine: `make run` and `make test`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build

.PHONY: run install uninstall deb release test build windows web deps-build deps-test deps-windows deps-web deps-release deps-roots art test-sanitize fuzz fuzz-smoke fuzz-build test-clean-roots

deps-build:
	@scripts/install-deps build

deps-test:
	@scripts/install-deps test

deps-windows:
	@scripts/install-deps windows

deps-web:
	@scripts/install-deps web

deps-release:
	@scripts/install-deps release

deps-roots:
	@scripts/install-deps roots

build: deps-build
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

# In a Wayland session or on an X display the saver itself runs full screen (a key, a click or
# moving the mouse ends it). Without a display, 900 ticks of the default seed go into a GIF:
# the walk-in, two paddle-outs and rides with turns, and a wipe-out to the right from tick 606
# on.
WAYLAND_SOCKET_PATH = $(if $(filter /%,$(WAYLAND_DISPLAY)),$(WAYLAND_DISPLAY),$(XDG_RUNTIME_DIR)/$(WAYLAND_DISPLAY))
run: build
	@if [ -n "$$WAYLAND_DISPLAY" ] && [ -S "$(WAYLAND_SOCKET_PATH)" ]; then \
	  echo "running the saver on Wayland display $$WAYLAND_DISPLAY (a key, a click or a mouse move ends it)"; \
	  $(BUILD)/src/platform/linux_entry/nagiroo /s; \
	elif [ -n "$$DISPLAY" ] && xdpyinfo >/dev/null 2>&1; then \
	  echo "running the saver on display $$DISPLAY (a key, a click or a mouse move ends it)"; \
	  $(BUILD)/src/platform/linux_entry/nagiroo /s; \
	else \
	  echo "no X display reachable (DISPLAY='$$DISPLAY'): rendering the animation into a GIF instead"; \
	  mkdir -p out && \
	  $(BUILD)/src/platform/headless/nagiroo-render --size 640x480 --mode 2 --ticks 900 --gif out/nagiroo.gif && \
	  echo "wrote $(CURDIR)/out/nagiroo.gif"; \
	fi

# Installs under $(DESTDIR)$(PREFIX) what the Debian package holds under /usr: bin/nagiroo,
# bin/nagiroo-render, the hack in libexec/xscreensaver/, its settings in
# share/xscreensaver/config/, the screen-saver list entry, the manual pages, the catalogues in
# share/locale/LANG/LC_MESSAGES/ and the docs.
# XScreenSaver's settings program reads /usr/share/xscreensaver/config only.
# What it put there, and the folders it made, go into $(INSTALL_RECORD) for `make uninstall`.
# CMake rewrites its own install_manifest.txt in place, so one that `sudo make install` left
# would stop a later install as yourself: it goes first.
PREFIX ?= /usr/local
INSTALL_RECORD := $(CURDIR)/$(BUILD)/install_record.txt
install: build
	@rm -f $(BUILD)/install_manifest.txt
	@DESTDIR="$(if $(DESTDIR),$(abspath $(DESTDIR)))" NAGIROO_INSTALL_RECORD="$(INSTALL_RECORD)" \
	  cmake --install $(BUILD) --prefix "$(PREFIX)"
	@echo "installed nagiroo and nagiroo-render in $(DESTDIR)$(PREFIX)/bin (make uninstall takes them away)"

# Takes away every file and link `make install` put in place (also after several installs) and
# the folders it made, once they are empty; nothing else.
uninstall:
	@cmake -DNAGIROO_INSTALL_RECORD="$(INSTALL_RECORD)" -P cmake/Uninstall.cmake

# The Debian package out/nagiroo_VERSION_amd64.deb, from the same install rules, with its
# dependencies found by dpkg-shlibdeps (both names of a library Debian 13 renamed,
# cmake/DebianDepends.cmake).
deb: build
	@rm -f $(BUILD)/package/*.deb
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@mkdir -p out
	@cp $(BUILD)/package/nagiroo_*.deb out/
	@echo "wrote $$(ls $(CURDIR)/out/nagiroo_*.deb | tail -n 1)"

# nagiroo.scr, cross-built with MinGW-w64 from the same code for 64-bit Windows (x64, in
# out/windows/) and for 32-bit Windows (x86, in out/windows/x86/): one file with everything in it.
windows: deps-windows
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS) --target nagiroo_scr
	@cmake --preset windows-x86 >/dev/null
	@cmake --build --preset windows-x86 -j $(JOBS) --target nagiroo_scr
	@mkdir -p out/windows/x86
	@cp build-windows/src/platform/win32/nagiroo.scr out/windows/nagiroo.scr
	@cp build-windows-x86/src/platform/win32/nagiroo.scr out/windows/x86/nagiroo.scr
	@echo "wrote $(CURDIR)/out/windows/nagiroo.scr (64-bit) and $(CURDIR)/out/windows/x86/nagiroo.scr (32-bit)"

# out/web/: the page (index.html, texts.js, nagiroo.js and its icon), built with Emscripten.
# Any static server shows it: `python3 -m http.server -d out/web`, then http://localhost:8000/.
web: deps-web
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)
	@rm -rf out/web && mkdir -p out/web
	@cp build-web/src/platform/web/site/* out/web/
	@echo "wrote $(CURDIR)/out/web (serve it with: python3 -m http.server -d out/web)"

# The release in out/release/: the Debian package, the Windows installer, the Windows zip, the
# web page's zip, SHA256SUMS over the four and the .buildinfo with the package versions that
# built them. The same commit gives the same bytes on any Debian 12 (or any 13) with those
# versions; the package built on 12 installs on 12 and 13 (scripts/build-release).
release: deps-release
	@JOBS=$(JOBS) scripts/build-release out/release build-release

# The Wine tests run the Windows builds (nagiroo.scr and its test helpers, 64-bit and 32-bit)
# made first here, the web tests the page of the web build.
test: deps-test
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)
	@cmake --preset windows-x86 >/dev/null
	@cmake --build --preset windows-x86 -j $(JOBS)
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)
	@ctest --preset default -j $(JOBS)
	@$(MAKE) --no-print-directory test-sanitize
	@$(MAKE) --no-print-directory fuzz-smoke

# The two commands above as a new user runs them: in clean Debian 12, 13 and sid roots (mmdebstrap,
# as root), one line per suite with each step's time and test counts (scripts/test-clean-roots;
# SUITES="trixie" tries fewer).
SUITES ?= bookworm trixie sid
test-clean-roots: deps-roots
	@scripts/test-clean-roots --suites "$(SUITES)"

# Redraws every picture in assets/ and the enlarged views in docs/art/.
art: deps-build
	@cmake --preset default >/dev/null
	@cmake --build --preset default --target nagiroo-art-generator -j $(JOBS)
	@$(BUILD)/tools/art_generator/nagiroo-art-generator --assets assets --docs docs/art
	@echo "wrote $(CURDIR)/assets and $(CURDIR)/docs/art"

# Every unit test again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps-test
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize -j $(JOBS)

# The libFuzzer targets (clang). `make fuzz` runs each for FUZZ_SECONDS, all at once, and
# lists executions and findings; `make test` runs each for a short smoke time.
FUZZ_SECONDS ?= 60
FUZZ_WORK := build-fuzz/fuzz/work

fuzz-build: deps-test
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

fuzz-smoke: fuzz-build
	@ctest --preset fuzz -j $(JOBS)

fuzz: fuzz-build
	@NAGIROO_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz -j $(JOBS) --timeout $$(($(FUZZ_SECONDS) + 300)); \
	status=$$?; \
	for log in $(FUZZ_WORK)/*/last_run.log; do \
	  target=$$(basename $$(dirname $$log)); \
	  runs=$$(grep -o 'number_of_executed_units: *[0-9]*' $$log | grep -o '[0-9]*$$'); \
	  found=$$(ls $(FUZZ_WORK)/$$target/crashes | wc -l); \
	  printf '%-16s %12s executions, %s findings\n' $$target "$$runs" $$found; \
	done; \
	exit $$status
