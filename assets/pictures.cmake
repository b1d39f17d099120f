# The logo, the background and the three stage pictures, drawn by tools/make_pictures.py.
quorvelt_embed(LogoImage logo.png)
quorvelt_embed(BackgroundImage background.png)
quorvelt_embed(StagePicture1 stage1.bmp)
quorvelt_embed(StagePicture2 stage2.bmp)
quorvelt_embed(StagePicture3 stage3.bmp)
