#pragma once
// The tag processor: reads the tags of every format that has no reader of its
// own (Ogg Vorbis, FLAC, Musepack and WavPack with APEv2, MP4/M4A, WMA/ASF and
// anything with an ID3v1 tag) from a stream. It recognises the format by the
// extension first, then by content, decodes the tag into fixed-size buffers
// and works out the duration where the format allows.
//
// Nothing read from the stream is trusted: every size is checked against the
// stream's length and the buffer it goes to before anything is read or
// allocated. A damaged file reads as "no tag", never as a crash or a hang.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/cascade_stream.h"
#include "platform/image/cascade_geometry.h"
#include "platform/image/cascade_pixels.h"
#include "tags/ogg/ogg_packets.h"

// Picture types of d_image_type.
constexpr long TAG_IMAGE_NONE = 0;
constexpr long TAG_IMAGE_PNG = 1;
constexpr long TAG_IMAGE_JPEG = 2;

// An embedded picture's bytes in the stream and its TAG_IMAGE_* type.
struct TagPictureLocation {
    uint64_t offset = 0;
    uint64_t size = 0;
    long type = TAG_IMAGE_NONE;
};

// The largest embedded picture a loader reads into memory.
constexpr uint64_t TAG_PICTURE_MAX_BYTES = 16ull * 1024 * 1024;

// Default size to which an embedded JPEG is decoded, and the largest side
// SetImageScaleDimensions accepts.
constexpr unsigned long TAG_ART_SIZE = 327;
constexpr int TAG_ART_MAX_SCALE = 2000;

// Capacities of the text buffers, their NUL excluded.
constexpr size_t TAG_GENRE_MAX = 128;
constexpr size_t TAG_YEAR_MAX = 20;
constexpr size_t TAG_TRACK_MAX = 8;
constexpr size_t TAG_TEXT_MAX = 256;  // title, artist, album
constexpr size_t TAG_COMMENT_MAX = 512;

class TagProcessor {
  public:
    TagProcessor();
    virtual ~TagProcessor() = default;
    TagProcessor(const TagProcessor&) = delete;
    TagProcessor& operator=(const TagProcessor&) = delete;

    // Attaches `stream` (not owned; kept open by the caller while the results
    // or GetArtwork are used) and reads its tag. `extension` is the text after
    // the file's last dot; it chooses the first check, the others follow.
    // Non-zero when a format was recognised and its tag read.
    int SetInputStream(CascadeStream* stream, const char* extension);
    // The same with no extension: every check runs in the fixed order.
    int SetInputStream(CascadeStream* stream);
    // Runs each format check not yet tried; 1 at the first that succeeds.
    int DoInitialDecode();
    // Clears every result (see the data members); keeps the stream, the
    // picture switch and the scale dimensions.
    void CleanSweep();

    // The texts read; while no tag is valid, an empty constant. Never null.
    char* GetTitle();
    char* GetArtist();
    char* GetAlbum();
    char* GetComment();
    char* GetGenre();
    char* GetYear();
    char* GetTrack();
    // Milliseconds while a tag is valid, else 0.
    unsigned long GetDurationInMilliseconds() const;
    // Non-zero when the valid tag holds a picture of a supported type.
    long GetHasImage() const;
    // TAG_IMAGE_*, whether or not a tag is valid.
    long GetImageType() const { return d_image_type; }
    // Where the last check found the tag's picture in the stream (FLAC
    // PICTURE blocks: the front cover, else the first JPEG or PNG; MP4, APEv2
    // and ASF: the last JPEG or PNG of the tag), whether or not the tag gave
    // a field; false when none. A Vorbis comment's picture has no place: it
    // is base64 text (see GetArtwork).
    bool GetPictureLocation(TagPictureLocation* location) const;
    // The size of an ID3v2 tag in front of a FLAC stream's "fLaC" (header,
    // frames and footer), 0 when there is none; set by CheckForFLACTags.
    uint64_t GetLeadingID3Size() const { return d_leading_id3_size; }
    // The duration a format check worked out, also when the tag gave no
    // field and SetInputStream returned 0 (a FLAC file whose comment names
    // nothing, an untagged M4A file); 0 when none did.
    unsigned long GetStreamDurationInMilliseconds() const { return d_duration_ms; }
    long GetProcessImageEnabled() const { return d_process_image; }
    // While set, each embedded picture a reader finds is also written to its
    // temporary file (see PictureFilePath).
    void SetProcessImage(bool on) { d_process_image = on ? 1 : 0; }

    // --- embedded pictures (tag_artwork.cpp) ---
    // Loads the picture of the valid tag into `target`, in memory: a Vorbis
    // comment's picture is read again and decoded; any other is read from its
    // place in the stream (see GetPictureLocation). A PNG keeps its own size;
    // a JPEG is decoded to the scale dimensions. False when no valid tag holds
    // a picture, the stream no longer holds it, or it does not load.
    bool GetArtwork(CascadePixels* target);
    // Reads the picture bytes at `location` of `stream` into `bytes`; false
    // (bytes empty) for a picture over TAG_PICTURE_MAX_BYTES or one the
    // stream does not wholly hold.
    static bool ReadPictureBytes(CascadeStream* stream, const TagPictureLocation& location,
                                 std::vector<unsigned char>* bytes);
    // Creates `target` at the scale dimensions and decodes the JPEG in
    // `stream` into it through the zone "album_art"; false when the target or
    // the zone cannot be made or the picture cannot be decoded.
    bool LoadJPGIntoBitmap(CascadeStream* stream, CascadePixels* target);
    // Sets the size GetArtwork decodes a JPEG to; false (nothing changed)
    // unless both sides are in 1..TAG_ART_MAX_SCALE.
    bool SetImageScaleDimensions(CascadeDims size);
    CascadeDims GetImageScaleDimensions() const {
        return {static_cast<int>(d_scale_width), static_cast<int>(d_scale_height)};
    }

    // --- format checks: 1 when found (d_valid and the format flag set) ---
    int CheckForID3V1Tags();
    int CheckForAPETags();
    int CheckForFLACTags();
    int CheckForOggTags();
    int CheckForASFTags();
    int CheckForQTTags();

    // --- tag readers: 1 when the tag was read ---
    int ReadID3Tag();
    int Read_APE_Tags();
    int Read_Vorbis_Tags();
    int Read_ASF_Tags();

    // --- durations from the stream's first header, 0 when not that kind ---
    unsigned long WavPackGetDuration();
    unsigned long MPCGetDuration();

    // --- utilities ---
    static unsigned ReadLE16(const unsigned char* p);
    static unsigned long ReadLE24(const unsigned char* p);
    static unsigned long ReadLE32(const unsigned char* p);
    static unsigned long Read_LE_Uint32(const unsigned char* p) { return ReadLE32(p); }
    static uint64_t ReadLE64(const unsigned char* p);
    static unsigned long ReadBE24(const unsigned char* p);
    // True when the first `n` bytes of `data` equal those of `text`; every
    // byte is compared, a NUL included.
    static bool MatchTag(const unsigned char* data, const char* text, unsigned char n);
    // strncasecmp(data, text, n) == 0.
    static bool MatchTagIgnoreCase(const unsigned char* data, const char* text, unsigned char n);
    // Copies `n` bytes of UTF-8 from `src` (fewer when a zero byte comes
    // first) into `dst` (n + 1 bytes), each invalid sequence replaced by
    // U+FFFD, cut at a character boundary and without trailing spaces.
    static void memcpy_crop(char* dst, const unsigned char* src, unsigned n);
    // Copies `text` (UTF-8) into `dst` of `capacity` bytes, cut at a character
    // boundary, without trailing spaces, ended with a NUL.
    static void store_text(char* dst, size_t capacity, const std::string& text);
    // Reads `size` bytes of UTF-16LE text from the stream into `text` as
    // UTF-8 (ending at a zero unit); false when the stream falls short.
    bool read_utf16le_text(size_t size, std::string* text);

    // Where the readers write an embedded picture of `image_type`:
    // "albumart.png" or "albumart.jpg" in a directory of the process's own,
    // made on first use under $TMPDIR (/tmp without it) with mode 0700 and
    // removed at exit. Null for a type that is neither PNG nor JPEG, or when
    // the directory cannot be made. The text stays valid until the calling
    // thread asks again.
    static const char* PictureFilePath(long image_type);

  protected:
    // A format this processor recognises (read_tags.cpp): the extensions
    // (matched at the start, ignoring case) that choose its check before the
    // others, the check, and the flag that marks the check as run.
    struct Format {
        const char* extensions[3];  // unused entries null
        int (TagProcessor::*check)();
        long TagProcessor::*tried;
    };
    static constexpr size_t FORMAT_COUNT = 6;
    // The formats in the order DoInitialDecode runs their checks.
    static const Format FORMATS[FORMAT_COUNT];
    // The format `extension` chooses; null when it chooses none.
    static const Format* format_of_extension(const char* extension);

    // Sets an unknown duration from a WavPack, else a Musepack header.
    void read_stream_duration();

    // --- stream helpers: false on a short read or a failed seek ---
    bool ReadExact(void* buffer, size_t size);
    bool SeekTo(uint64_t position);
    // Moves `count` bytes forward from the current position.
    bool Skip(uint64_t count);
    uint64_t Position() const;

    // Notes the JPEG or PNG picture (`image_type`) whose `size` bytes lie at
    // `offset` of the stream as the tag's picture (see GetPictureLocation),
    // replacing one noted before, and sets d_has_image. While d_process_image
    // is set, also copies the bytes to the picture file of the type (nothing
    // is written when the stream falls short). The stream's position is kept.
    void keep_picture(uint64_t offset, uint64_t size, long image_type);
    // Creates the picture file for `image_type` afresh (an old one is
    // removed first; a link under its name is never followed); -1 when it
    // cannot. The caller closes the descriptor.
    static int OpenPictureFile(long image_type);
    // Copies `size` bytes from `offset` of the stream, in pieces of at most
    // 8192 bytes, to the picture file of `image_type`; false when the stream
    // falls short or the file cannot be written (a short file is removed).
    bool CopyPictureFromStream(long image_type, uint64_t offset, uint64_t size);

    // --- the readers' own steps, one section a format ---

    // ASF (asf/)
    // Readers of the Header Object's children, called with the stream just
    // after the child's 24-byte header. Each returns false on a short read, a
    // failed seek or a failed allocation (the tag is then unread) and sets
    // *found when it stores a text.
    bool read_asf_content_description(bool* found);
    bool read_asf_file_properties();
    // The Extended Content Description and its descriptors
    // (asf/asf_descriptors.cpp); an unknown value type also returns false.
    bool read_asf_extended_content(bool* found);
    bool read_asf_descriptor(bool* found);
    // Looks at a "WM/Picture" value of `size` bytes that lies at `value_at`
    // of the stream: a JPEG or PNG whose bytes lie inside the value is kept
    // (keep_picture).
    void read_asf_picture(const unsigned char* value, size_t size, uint64_t value_at);

    // APEv2, Musepack and WavPack (ape/)
    // Reads the 32-byte APE footer that ends the stream, or ends it before
    // the ID3v1 tag while d_has_id3v1 is set; false when the stream is too
    // short or the read fails. The marker is not checked.
    bool read_ape_footer(unsigned char* footer);
    // Takes up to `count` items from the `size` item bytes at `items`, read
    // from `items_at` of the stream; stops at the first item that does not lie
    // wholly inside them.
    void read_ape_items(const unsigned char* items, size_t size, unsigned long count,
                        uint64_t items_at);
    // The picture of an "Apic" item (the body of an ID3v2 APIC frame) or of a
    // "Cover Art (front)" item (a file name, then the data), whose value of
    // `size` bytes lies at `value_at` of the stream; kept by keep_picture.
    void read_ape_apic(const unsigned char* value, size_t size, uint64_t value_at);
    void read_ape_cover_art(const unsigned char* value, size_t size, uint64_t value_at);
    // Converts the record at `record` in place from little-endian to the
    // host's order: "L" a 32-bit field, "S" a 16-bit field, a digit skips that
    // many bytes, anything else does nothing. The record must hold every
    // field the format names.
    static void little_endian_to_native(void* record, const char* format);
    // Sample rates of the 4-bit rate index of a WavPack block; index 15 (a
    // rate not in the table) has no entry.
    static const unsigned long wavpack_sample_rates[15];
    // Musepack stream version 8, the stream just after its "MPCK" marker
    // (ape/mpc_sv8.cpp): walks the first packets to the stream header "SH" and
    // returns its duration in milliseconds; 0 when an audio packet or the
    // stream end comes first, or a packet is damaged or runs past the stream.
    unsigned long mpc_sv8_duration();

    // Vorbis comments of Ogg and FLAC (ogg/vorbis_comment.cpp)
    // Matches one comment field (`size` bytes of KEY=value) against the key
    // table and copies its value, cut to the target's capacity, into the
    // target buffer; true when a key matched.
    bool store_vorbis_field(const unsigned char* field, size_t size);
    // Reads the comment body at d_comment_offset of the input; 1 when a field
    // was stored, 0 when none was or the body falls short.
    int read_vorbis_comment();
    // Sets d_has_image and d_image_type (first picture only) when the field's
    // first `size` bytes are a METADATA_BLOCK_PICTURE of a JPEG or PNG.
    void note_vorbis_picture(const unsigned char* field, size_t size);
    // Loads the first METADATA_BLOCK_PICTURE of the comment into `target`
    // (ogg/vorbis_picture_load.cpp); false when there is none, it is damaged or
    // its picture does not decode. Allocates at most the field's size,
    // itself capped and never beyond what the stream holds.
    bool load_vorbis_picture(CascadePixels* target);
    // Points the tag processor's input at another stream (an Ogg packet) for
    // its lifetime.
    class InputSwap {
      public:
        InputSwap(CascadeStream*& input, CascadeStream* replacement);
        ~InputSwap();
        InputSwap(const InputSwap&) = delete;
        InputSwap& operator=(const InputSwap&) = delete;

      private:
        CascadeStream*& d_input;
        CascadeStream* d_saved;
    };
    // FLAC (flac/)
    // The size of the ID3v2 tag at the stream's start, or 0 (see
    // GetLeadingID3Size).
    uint64_t leading_id3v2_size();
    // Walks the metadata blocks that follow STREAMINFO, at most
    // FLAC_MAX_BLOCKS of them, noting the PICTURE blocks; true with
    // `*comment_offset` at the body of the first VORBIS_COMMENT block, false
    // when there is none before the last block or the stream's end.
    bool walk_flac_blocks(uint64_t* comment_offset);
    // Looks at the PICTURE block of `size` bytes whose body starts at `body`
    // (the stream there): a JPEG or PNG picture lying wholly inside the block
    // becomes the picture (see GetPictureLocation), unless one is chosen and
    // this one is not a front cover that replaces a picture of another kind.
    void read_flac_picture_header(uint64_t body, uint64_t size);

    // MP4 atoms (mp4/)
    // The walk over the file's top-level atoms (ftyp, moov, free, mdat) from
    // the stream's start, filling `demux` and the tag buffers. 1 when it
    // reached mdat or read a metadata item; 0 on a file it does not accept.
    // On 1 the duration is set; the sample tables are freed either way.
    int qtmovie_read(struct demux_res_t* demux);
    // Reads the top-level atoms; 1 at mdat or once an item was read, else 0.
    int walk_qt_file(struct qtmovie_t* qt);
    // 1 when the ftyp atom of `chunk_len` bytes names the brand "M4A " or
    // "M4B ".
    int read_chunk_ftyp(uint32_t chunk_len);
    // Reads the children of `container` (its type) in the next `body` bytes.
    // Every child is kept within those bytes and the stream is moved to each
    // child's end whatever its reader consumed; a damaged or unknown child
    // ends the walk, the stream then standing anywhere inside `body`.
    void walk_qt_container(struct qtmovie_t* qt, uint32_t container, uint32_t body);
    // Reads a child's header with `left` bytes of `container` remaining;
    // false (with a message when the size is out of range) when no child fits.
    bool read_qt_child_header(uint32_t container, uint32_t left, uint32_t* chunk_len,
                              uint32_t* type);
    // Reads child `type` of `container`, the stream just past its header;
    // false when `container` does not accept that type and its walk must end.
    bool read_qt_child(struct qtmovie_t* qt, uint32_t container, uint32_t type, uint32_t chunk_len);
    // Moves the stream to the end of the atom of `chunk_len` bytes that starts
    // at `chunk_start`; false when the stream cannot get there.
    bool skip_chunk_generic(uint64_t chunk_start, uint32_t chunk_len);
    // minf: exactly smhd, dinf and stbl, in that order; anything else ends it.
    void read_chunk_minf(struct qtmovie_t* qt, uint32_t chunk_len);
    // meta: version and flags, then its children.
    void read_chunk_meta(struct qtmovie_t* qt, uint32_t chunk_len);
    // stsd: the channel count, sample size and rate of its one sound entry.
    void read_chunk_stsd(struct qtmovie_t* qt, uint32_t chunk_len);
    // stts and stsz: replace the duration or size table, with counts capped
    // by the atom's bytes and QT_MAX_TIME_RUNS or QT_MAX_SAMPLES.
    void read_chunk_stts(struct qtmovie_t* qt, uint32_t chunk_len);
    void read_chunk_stsz(struct qtmovie_t* qt, uint32_t chunk_len);
    // Sets d_duration_ms from the first sound track's mdhd, else the mvhd
    // (whichever states a duration), else the tables over that track's
    // timescale (the sample entry's rate without one; 0 without either), and
    // frees the tables.
    void CalculateQTDuration(struct qtmovie_t* qt);
    // trak: its children, then its mdhd kept as the sound track's when its
    // handler is "soun" and no sound track came before (mp4/mp4_durations.cpp).
    void walk_qt_track(struct qtmovie_t* qt, uint32_t body);
    // mvhd and mdhd (version 0: 32-bit times, version 1: 64-bit): the
    // timescale and duration into `timed`, left alone when the atom is too
    // short or gives an unknown duration.
    void read_media_header(uint32_t chunk_len, struct qt_timed* timed);
    // hdlr: the handler type of the track being walked.
    void read_chunk_hdlr(struct qtmovie_t* qt, uint32_t chunk_len);
    // Reads the data atom header of item `item_name` (its three characters
    // after the copyright sign, or its type); sets `value_len` to the bytes of
    // value that follow. False (the item skipped) when it is not a data atom
    // or the item is too small to hold the header.
    bool read_chunk_generic_content(uint32_t chunk_len, const char* item_name, uint32_t* value_len);
    // A text item: at most `limit` bytes of its value into `target`.
    void read_chunk_text_item(uint32_t chunk_len, const char* item_name, char* target,
                              unsigned limit);
    // gnre, trkn and covr items; covr keeps its picture (keep_picture).
    void read_chunk_gnre(uint32_t chunk_len);
    void read_chunk_trkn(uint32_t chunk_len);
    void read_chunk_covr(uint32_t chunk_len);

    // --- results (cleared by CleanSweep) ---
    int d_genre_index = 0;   // ID3v1 genre byte; -1 when out of range
    int d_track_number = 0;  // -1 or 0 when the tag gives none
    char d_genre[TAG_GENRE_MAX + 1] = {};
    char d_year[TAG_YEAR_MAX + 1] = {};
    char d_track[TAG_TRACK_MAX + 1] = {};
    char d_title[TAG_TEXT_MAX + 1] = {};
    char d_artist[TAG_TEXT_MAX + 1] = {};
    char d_album[TAG_TEXT_MAX + 1] = {};
    char d_comment[TAG_COMMENT_MAX + 1] = {};
    unsigned long d_duration_ms = 0;
    long d_has_ape = 0;
    long d_has_id3v1 = 0;
    long d_has_vorbis = 0;
    long d_has_mp4 = 0;
    long d_has_asf = 0;
    long d_valid = 0;
    long d_has_image = 0;
    // Set by the constructor and SetProcessImage only.
    long d_process_image = 0;
    // The check chosen by the extension has already run.
    long d_tried_tta = 0;
    long d_tried_ape = 0;
    long d_tried_flac = 0;
    long d_tried_mp4 = 0;
    long d_tried_ogg = 0;
    long d_tried_asf = 0;
    CascadeStream* d_input = nullptr;  // not owned
    uint64_t d_file_size = 0;
    uint64_t d_comment_offset = 0;  // start of a Vorbis comment body
    // Where an Ogg comment packet lies; d_comment_offset then counts in it.
    std::vector<OggRun> d_ogg_comment;
    uint64_t d_leading_id3_size = 0;
    uint64_t d_picture_offset = 0;  // a picture known by its place; size 0: none
    uint64_t d_picture_size = 0;
    bool d_picture_is_front = false;
    long d_image_type = TAG_IMAGE_NONE;
    unsigned long d_scale_height = TAG_ART_SIZE;
    unsigned long d_scale_width = TAG_ART_SIZE;
};
