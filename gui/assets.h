#pragma once
// The editor's embedded files: the PNG pictures of gui/assets and the Bitstream Vera Sans Bold
// font, compiled in as constant byte arrays (nothing runs at load).

namespace gui::assets {

extern const unsigned char background_png[];
extern const unsigned int background_png_size;
extern const unsigned char knob_png[];
extern const unsigned int knob_png_size;
extern const unsigned char knob_small_png[];
extern const unsigned int knob_small_png_size;
extern const unsigned char slider_png[];
extern const unsigned int slider_png_size;
extern const unsigned char switch_on_png[];
extern const unsigned int switch_on_png_size;
extern const unsigned char switch_off_png[];
extern const unsigned int switch_off_png_size;
extern const unsigned char gloss_png[];
extern const unsigned int gloss_png_size;
extern const unsigned char logo_png[];
extern const unsigned int logo_png_size;
extern const unsigned char crossover_handle_png[];
extern const unsigned int crossover_handle_png_size;
extern const unsigned char VeraBd_ttf[];
extern const unsigned int VeraBd_ttf_size;

}  // namespace gui::assets
