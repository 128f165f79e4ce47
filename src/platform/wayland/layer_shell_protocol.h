// wlroots' layer-shell protocol for C++: its get_layer_surface has an argument named
// "namespace", a C++ keyword, which is renamed for the length of the generated header (the
// headers it includes are included before, so none of them sees the rename).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <wayland-client.h>

#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
