// Placeholder until the Vorbis comment reader lands.
#include "tags/tag_processor.h"

int TagProcessor::CheckForOggTags() { return 0; }
int TagProcessor::CheckForFLACTags() { return 0; }
int TagProcessor::Read_Vorbis_Tags() { return 0; }
