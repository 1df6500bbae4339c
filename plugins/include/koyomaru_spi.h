/*
 * koyomaru_spi.h: the picture plug-in interface of Koyomaru on Linux.
 *
 * A plug-in is an ELF shared object whose file name ends in ".spi".  It
 * exports, with C linkage and the platform's ordinary C calling convention:
 *
 *   picture plug-ins (API version "00IN"):
 *     GetPluginInfo, IsSupported, GetPictureInfo, GetPicture
 *   archive plug-ins (API version "00AM"):
 *     GetPluginInfo, IsSupported, GetArchiveInfo, GetFileInfo, GetFile
 *
 * The host loads it with dlopen (RTLD_NOW | RTLD_LOCAL) and looks the
 * functions up by these names with dlsym.  Every function is called on one
 * thread, never concurrently.
 *
 * Where the host looks for "*.spi" files, in this order:
 *   1. the folder named by the value "Path" in section
 *      [Software\Quilmora\Susie\Plug-in] of the per-user registry file
 *      $XDG_CONFIG_HOME/koyomaru/registry.ini (~/.config when unset);
 *   2. the folder of the koyomaru executable;
 *   3. lib/koyomaru/spi under the program's installation prefix
 *      (/usr/lib/koyomaru/spi for /usr/bin/koyomaru,
 *      /usr/local/lib/koyomaru/spi for /usr/local/bin/koyomaru), where
 *      the shipped plug-ins live.
 * A host may also be told to look in the current folder.  A file already
 * loaded under the same resolved path is not loaded again.
 *
 * Texts are NUL-terminated UTF-8.  File names are the host's paths as the
 * file system spells them.
 *
 * Memory handles: a handle is a pointer to a block from malloc().  Locking a
 * handle is the identity, unlocking does nothing, and releasing it is free().
 * The blocks that GetPicture hands back belong to the host from then on.
 * The host checks that each block is as large as its bitmap header says
 * before it reads it, so a plug-in must allocate them with malloc() itself
 * (not with new, mmap or a pool of its own).
 */
#ifndef KOYOMARU_SPI_H
#define KOYOMARU_SPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the plug-in functions. */
enum {
  SPI_NOT_IMPLEMENTED = -1, /* the function or the kind of input is not offered */
  SPI_SUCCESS = 0,
  SPI_ABORTED = 1,        /* the progress callback asked to stop */
  SPI_UNKNOWN_FORMAT = 2, /* not data this plug-in reads */
  SPI_BROKEN_DATA = 3,    /* the right format, but damaged or cut short */
  SPI_NO_MEMORY = 4,      /* an allocation failed or the picture is too large */
  SPI_MEMORY_ERROR = 5,   /* a handle could not be locked */
  SPI_FILE_READ_ERROR = 6,
  SPI_RESERVED = 7,
  SPI_INTERNAL_ERROR = 8
};

/* The low three bits of a flag argument say where the input lies. */
enum {
  SPI_INPUT_FILE = 0,   /* buf is a file name, len the offset into the file */
  SPI_INPUT_MEMORY = 1, /* buf points to len bytes of the file's contents */
  SPI_INPUT_MASK = 7
};

#pragma pack(push, 1)

/* What GetPictureInfo reports: 26 bytes, little-endian, packed. */
typedef struct KoyomaruSpiPictureInfo {
  int32_t left, top;             /* where the picture sits on its canvas */
  int32_t width, height;         /* in pixels */
  uint16_t x_density, y_density; /* pixels per inch, 0 when unknown */
  int16_t colour_depth;          /* bits per pixel */
  /* A handle to an information text in the original interface.  A 64-bit
   * pointer does not fit in 32 bits, so on this platform plug-ins leave it 0
   * and the host never treats it as an address. */
  uint32_t info_text;
} KoyomaruSpiPictureInfo;

/* The bitmap information header of the BMP format: 40 bytes. */
typedef struct KoyomaruSpiBitmapInfoHeader {
  uint32_t size; /* 40 */
  int32_t width;
  int32_t height;       /* positive: rows bottom-up; negative: top-down */
  uint16_t planes;      /* 1 */
  uint16_t bit_count;   /* 1, 4, 8, 16, 24 or 32 */
  uint32_t compression; /* 0 plain, 1 RLE8, 2 RLE4, 3 bit fields */
  uint32_t size_image;  /* bytes of pixel data; may be 0 when plain */
  int32_t x_pels_per_meter;
  int32_t y_pels_per_meter;
  uint32_t colours_used; /* 0: all 2^bit_count for 1, 4 and 8 bits */
  uint32_t colours_important;
} KoyomaruSpiBitmapInfoHeader;

/* One entry of the colour table that follows the header: 4 bytes. */
typedef struct KoyomaruSpiRgbQuad {
  uint8_t blue, green, red, reserved;
} KoyomaruSpiRgbQuad;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(KoyomaruSpiPictureInfo) == 26, "picture information is 26 bytes");
static_assert(sizeof(KoyomaruSpiBitmapInfoHeader) == 40, "bitmap information header is 40 bytes");
static_assert(sizeof(KoyomaruSpiRgbQuad) == 4, "a colour table entry is 4 bytes");
#else
_Static_assert(sizeof(KoyomaruSpiPictureInfo) == 26, "picture information is 26 bytes");
_Static_assert(sizeof(KoyomaruSpiBitmapInfoHeader) == 40, "bitmap information header is 40 bytes");
_Static_assert(sizeof(KoyomaruSpiRgbQuad) == 4, "a colour table entry is 4 bytes");
#endif

/*
 * The progress callback: num of denom done (0 <= num <= denom), and the user
 * value the host passed to GetPicture.  A non-zero result asks the plug-in
 * to stop; it then frees what it allocated and returns SPI_ABORTED.
 */
typedef int (*KoyomaruSpiProgress)(int num, int denom, intptr_t user);

/*
 * info 0: the API version ("00IN", "00AM"); 1: the plug-in's name;
 * 2k+2: the k-th file pattern ("*.tif;*.tiff"); 2k+3: its format name.
 * Copies the text into buf (at most buflen bytes with the NUL) and returns
 * its length without the NUL; 0 when there is no such entry.
 */
int GetPluginInfo(int info, char* buf, int buflen);

/*
 * Non-zero when the plug-in reads this file.  data points to at least 2048
 * readable bytes: the file's beginning, padded with zeros when the file is
 * shorter.  file_name may be empty.
 */
int IsSupported(const char* file_name, const void* data);

/* Fills *info.  With SPI_INPUT_MEMORY, buf holds len bytes. */
int GetPictureInfo(const char* buf, intptr_t len, unsigned int flag, KoyomaruSpiPictureInfo* info);

/*
 * Decodes the picture.  On SPI_SUCCESS *bitmap_info is a malloc block with
 * the 40-byte header and its colour table (and the three masks for bit
 * fields), and *bits a malloc block with the pixel rows, each padded to four
 * bytes.  On any other result neither is set.  progress may be NULL.
 */
int GetPicture(const char* buf, intptr_t len, unsigned int flag, void** bitmap_info, void** bits,
               KoyomaruSpiProgress progress, intptr_t user);

/* Archive plug-ins.  The host only checks that they exist. */
int GetArchiveInfo(const char* buf, intptr_t len, unsigned int flag, void** entries);
int GetFileInfo(const char* buf, intptr_t len, const char* file_name, unsigned int flag, void* entry);
int GetFile(const char* src, intptr_t len, char* dest, unsigned int flag, KoyomaruSpiProgress progress, intptr_t user);

#ifdef __cplusplus
}
#endif

#endif /* KOYOMARU_SPI_H */
