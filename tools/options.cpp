// dotclock-snap's command line: the table's reading, and the outputs it names.
#include "tools/options.h"

#include "settings/command_line.h"
#include "text/printable.h"
#include "tools/output.h"

std::optional<Snap_Request> Parse_Snap_Options(const std::vector<std::string>& args, std::string& error) {
    std::optional<Snap_Request> request = Read_Snap_Options(args, error);
    // Same_Output is asked only when both names are given, so two outputs left empty do not clash.
    // A missing request skips the test and is returned as it came.
    if (request && !request->Png_File.empty() && !request->Mesh_File.empty() &&
        Same_Output(request->Png_File, request->Mesh_File)) {
        error = "--png and --mesh name the same file '" + Printable(request->Mesh_File) + "'";
        return std::nullopt;
    }
    return request;
}
