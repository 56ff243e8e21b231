/*
 * Gives tests their view of the sandbox through plain files: logs and state are read whole by
 * readFile and parsed afresh on every query, while canned output and log resets go through
 * writeFile. Nothing is cached, so a query sees whatever is on disk at that moment. File errors
 * are not reported, except that installFakeAt aborts when it cannot make its link.
 */
#include "sandbox_support.h"

#include <cjson/cJSON.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sandbox {

bool inside()
{
    return getenv("ORVANI_SANDBOX") != nullptr && access("/fakes/calls.jsonl", F_OK) == 0;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A missing file yields an empty string, just like an empty one; fileExists tells them apart.
    out << in.rdbuf();
    return out.str();
}

bool fileExists(const std::string &path)
{
    struct stat st;
    // lstat does not follow links, so a dangling symlink counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

static void makeParents(const std::string &path)
{
    // Starting at 1 skips the root slash: "/a/b/c" makes "/a", then "/a/b", and leaves "c" to the
    // caller.
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
}

void writeFile(const std::string &path, const std::string &content)
{
    makeParents(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

void removeFile(const std::string &path)
{
    unlink(path.c_str());
}

std::vector<std::vector<std::string>> fakeCalls(const std::string &program)
{
    std::vector<std::vector<std::string>> calls;
    std::istringstream lines(readFile("/fakes/calls.jsonl"));
    std::string line;
    while (std::getline(lines, line)) {
        cJSON *rec = cJSON_Parse(line.c_str());
        if (!rec)
            continue;
        const cJSON *prog = cJSON_GetObjectItemCaseSensitive(rec, "prog");
        const cJSON *args = cJSON_GetObjectItemCaseSensitive(rec, "args");
        if (cJSON_IsString(prog) && (program.empty() || program == prog->valuestring)) {
            std::vector<std::string> argv;
            const cJSON *a;
            // Non-string arguments are dropped, so ["-v", 3, "x"] becomes {"-v", "x"}; a record
            // without args still counts as a call, with an empty vector.
            cJSON_ArrayForEach(a, args)
            {
                if (cJSON_IsString(a))
                    argv.push_back(a->valuestring);
            }
            calls.push_back(argv);
        }
        cJSON_Delete(rec);
    }
    return calls;
}

void setFakeOutput(const std::string &program, const std::string &text)
{
    writeFile("/fakes/stdout/" + program, text);
}

void clearFakeCalls()
{
    // Emptied rather than removed, because inside() requires this file to exist.
    writeFile("/fakes/calls.jsonl", "");
}

void installFakeAt(const std::string &path)
{
    makeParents(path);
    // symlink fails if the path is already taken.
    unlink(path.c_str());
    std::string fake = std::string(getenv("ORVANI_SOURCE_DIR") ? getenv("ORVANI_SOURCE_DIR") : ".") +
                       "/tools/sandbox/fake";
    if (symlink(fake.c_str(), path.c_str()) != 0)
        abort();
}

std::vector<std::string> dispRequests()
{
    std::vector<std::string> out;
    std::istringstream lines(readFile("/var/lib/orvani-host/disp.log"));
    std::string line;
    while (std::getline(lines, line))
        out.push_back(line);
    return out;
}

std::vector<int> mixerValues(int card, int control)
{
    std::vector<int> out;
    std::istringstream in(readFile("/var/lib/orvani-host/alsa/card" + std::to_string(card) + "/ctl" +
                                   std::to_string(control)));
    int v;
    while (in >> v)
        out.push_back(v);
    return out;
}

} // namespace sandbox
