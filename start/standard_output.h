// The standard descriptors, held open, and standard output written and checked.
#pragma once

#include <string>
#include <string_view>

// Makes sure descriptors 0 to 2 are open (a closed one gets /dev/null read-only),
// so no file or connection the program opens later lands on standard output or
// error; writing to a standard output that was closed then fails as it should.
void Hold_Standard_Descriptors();

// Writes bytes to standard output; false, and error one line with errno's reason, on failure.
bool Write_Standard_Output(std::string_view bytes, std::string& error);

// Writes bytes to a descriptor, all of them; false, and reason errno's, on failure.
bool Write_All(int descriptor, const char* data, size_t size, std::string& reason);
