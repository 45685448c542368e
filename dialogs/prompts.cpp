#include "dialogs/prompts.h"

namespace rcterm {

Prompts::~Prompts() = default;

}  // namespace rcterm
