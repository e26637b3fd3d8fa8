// Module calls over the system's dynamic loader.
//
// A module name without a slash is a bare name: it is looked up as "lib<name>.so",
// "<name>.so" and "<name>" along the loader's own search path and in the module folders
// (the installed library folder, and folders added with pmAddModuleFolder). A name with a
// slash is a path and is opened as it stands. Handles are small numbers of our own; each one
// holds one reference to the loaded object until DosFreeModule.
#pragma once

#include "pmdef.h"

#define PM_MOD_API __attribute__((visibility("default")))

typedef void (*PFN)();

// Result codes.
#define NO_ERROR 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_INVALID_HANDLE 6
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INVALID_NAME 123
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_INVALID_ORDINAL 182

// Loads a module; on failure the loader's reason is copied into failName (cbName bytes at most).
PM_MOD_API APIRET DosLoadModule(PSZ failName, ULONG cbName, PCSZ moduleName, HMODULE* phmod);
// The handle of a module already loaded in the process; ERROR_MOD_NOT_FOUND otherwise.
PM_MOD_API APIRET DosQueryModuleHandle(PCSZ moduleName, HMODULE* phmod);
// An entry point by name. This loader has no ordinals: a null name answers
// ERROR_INVALID_ORDINAL.
PM_MOD_API APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ procName, PFN* ppfn);
PM_MOD_API APIRET DosFreeModule(HMODULE hmod);

// Adds a folder that bare module names are also looked up in (after the loader's search path).
PM_MOD_API void pmAddModuleFolder(const char* folder);
// True when name is a bare module name: not empty, no slash, no "..".
PM_MOD_API BOOL pmIsBareModuleName(const char* name);
