quorvelt_embed(MusicStream music.ogg)
