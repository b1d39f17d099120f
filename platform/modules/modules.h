#pragma once
// Back ends bound by name at run time. The platform keeps a table of the modules it offers
// and their entry points; the host may withhold any of them. A module stays loaded while
// its load count is positive.
namespace platform {

struct Module;

Module* LoadLibrary(const char* name);  // null when unknown or withheld (reason in LastError())
void* GetProcAddress(Module* module, const char* procName);  // null when the module has no such entry
bool FreeLibrary(Module* module);
int ModuleLoadCount(const char* name);  // for tests: loads not yet freed

}  // namespace platform
