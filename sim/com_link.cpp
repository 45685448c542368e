/*
 * Makes and removes one symbolic link to the simulator's pseudo-terminal. The link is either a
 * comN entry in the ports folder or an entry named by a serial number in a given folder. Each make
 * first removes the link this object made before, and the destructor removes it too.
 */
#include "sim/com_link.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/com_port_path.h"

namespace rcterm::sim {

namespace fs = std::filesystem;

namespace {

// Any read error, including a path that is not a link, counts as not pointing there.
bool pointsToPseudoTerminal(const fs::path& link) {
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    return !error && target.string().rfind("/dev/pts/", 0) == 0;
}

}  // namespace

ComLink::~ComLink() {
    remove();
}

void ComLink::make(int number, const std::string& target) {
    remove();
    if (number < 1) {
        throw std::runtime_error("COM number " + std::to_string(number) +
                                 " is invalid: it must be 1 or more");
    }
    // Number 3 gives the entry com3.
    makeLink(PortsFolder(), "com" + std::to_string(number), target, "COM number");
}

void ComLink::makeFtdiDevice(const std::string& folder, const std::string& serialNumber,
                             const std::string& target) {
    remove();
    // The entry's name is the serial number: it must stay one plain entry of the folder.
    if (serialNumber.empty() || serialNumber.find('/') != std::string::npos ||
        serialNumber[0] == '.' || serialNumber.ends_with(".flags")) {
        throw std::runtime_error("'" + serialNumber + "' cannot be a serial number");
    }
    makeLink(folder, serialNumber, target, "serial number");
}

void ComLink::makeLink(const std::string& folderName, const std::string& name,
                       const std::string& target, const std::string& otherName) {
    const fs::path folder = folderName;
    const fs::path link = folder / name;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        throw std::runtime_error("cannot create the folder " + folder.string() + ": " +
                                 error.message());
    }
    const fs::file_status status = fs::symlink_status(link, error);
    // symlink_status does not follow the link, so a link whose target is gone still counts as
    // existing here.
    if (fs::exists(status)) {
        // Only a link into /dev/pts/ is replaced, so a real file or any other link at that name
        // stops the start instead.
        if (!fs::is_symlink(status) || !pointsToPseudoTerminal(link)) {
            throw std::runtime_error(link.string() +
                                     " already exists and is not a pseudo-terminal link; remove "
                                     "it or choose another " +
                                     otherName);
        }
        fs::remove(link, error);
        if (error) {
            throw std::runtime_error("cannot replace " + link.string() + ": " + error.message());
        }
    }
    fs::create_symlink(target, link, error);
    if (error) {
        throw std::runtime_error("cannot create the link " + link.string() + ": " +
                                 error.message());
    }
    // Recorded only after the link exists, so a failed make leaves nothing for remove to delete.
    path_ = link.string();
    target_ = target;
}

void ComLink::remove() {
    if (path_.empty()) {
        return;
    }
    std::error_code error;
    // The link is deleted only while it still points to the recorded target, so an entry put there
    // since by something else is kept; the fields are cleared either way.
    if (fs::read_symlink(path_, error) == fs::path(target_) && !error) {
        fs::remove(path_, error);
    }
    path_.clear();
    target_.clear();
}

}  // namespace rcterm::sim
