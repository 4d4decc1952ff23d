#pragma once

// The extension tables the plug-in offers, by CLAP extension id; null for others.
const void* clapExtension(const char* id);
