// A program that needs nothing but the C and C++ runtime: the dependency
// check's passing case, and, linked to a shared Qt, its failing one.
int main()
{
    return 0;
}
