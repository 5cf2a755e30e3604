// A DLL that the dependent test library imports.
extern "C" __declspec(dllexport) int dependencyvalue()
{
    return 20;
}
