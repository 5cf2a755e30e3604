// Makes the simulated library import a DLL of its own, as vendor DLLs often
// do: it is loaded only when that DLL is found.
extern "C" __declspec(dllimport) int dependencyvalue();

namespace {

const int loadedwith = dependencyvalue();

} // namespace

int dependentvalue()
{
    return loadedwith;
}
